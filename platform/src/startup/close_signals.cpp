// The signal handlers do nothing but write a byte to a pipe (the only safe
// thing a handler can do here); the screen watches the pipe with its own
// input, and reading it asks the windows to close from the message loop.
// Both ends of the pipe are non-blocking and close on exec: a full pipe loses
// no signal that matters (one close request is as good as many), and started
// programs (a browser) inherit nothing. A signal also ends the screen's waits
// for other programs (see Screen::endWaits). The pipe lives as long as the process
// so that a signal arriving after the screen is gone still finds somewhere to
// write; a second signal while the program closes changes nothing.
#include "startup/close_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "user/window_manager.h"

namespace platform::startup {
namespace {

constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};

// Set before any handler is installed and never changed again.
volatile sig_atomic_t g_writeEnd = -1;
int g_readEnd = -1;

void OnSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    if (g_writeEnd >= 0) {
        const ssize_t written = write(g_writeEnd, &byte, 1);
        static_cast<void>(written);
    }
    errno = saved;
}

// Empties the pipe; true when a signal came.
bool DrainPipe()
{
    char buffer[64];
    bool any = false;
    for (;;) {
        const ssize_t got = read(g_readEnd, buffer, sizeof buffer);
        if (got > 0) {
            any = true;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        break;
    }
    return any;
}

}  // namespace

bool InstallCloseSignals(backend::Screen& screen)
{
    if (g_readEnd < 0) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
        g_readEnd = ends[0];
        g_writeEnd = ends[1];
    }
    struct sigaction action { };
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    for (int s : Signals) sigaddset(&action.sa_mask, s);
    // Interrupted reads and writes (the registry file) go on; a waiting poll
    // returns at once either way.
    action.sa_flags = SA_RESTART;
    for (int s : Signals)
        if (sigaction(s, &action, nullptr) != 0) return false;
    // A wait for another program (the desktop clipboard's) that serves the
    // watches meanwhile ends at once, and the windows close.
    backend::Screen* watching = &screen;
    screen.watch(g_readEnd, [watching] {
        if (!DrainPipe()) return;
        watching->endWaits();
        user::CloseFromOutside();
    });
    return true;
}

}  // namespace platform::startup
