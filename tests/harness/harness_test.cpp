// The test harness's own promises (tests/support): a test or benchmark that
// stops at any point leaves no process behind, and walking the X window tree
// from outside survives windows that come and go under a window manager.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "support/reader_process.h"
#include "support/window_manager.h"
#include "support/x11_windows.h"
#include "support/xvfb_server.h"

namespace {

using namespace std::chrono_literals;

// Whether the process is gone (or a zombie nobody reaps).
bool Gone(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return true;
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z';
}

bool GoneWithin(pid_t pid, std::chrono::milliseconds within)
{
    for (auto deadline = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < deadline;) {
        if (Gone(pid)) return true;
        std::this_thread::sleep_for(10ms);
    }
    return Gone(pid);
}

// A stand-in test process: it starts "the reader" the way the desktop tests
// do (here a shell that leaves a process of its own in the background), says
// both pids on a pipe, and then ends the way the case says.
struct Ending {
    const char* what;
    // Run in the stand-in once its children run; -1: the test ends it with
    // that signal from outside (in signal).
    std::function<void()> inside;
    int signal;
};

TEST(ChildProcesses, NeverOutliveTheTestHoweverItStops)
{
    const Ending endings[] = {
        {"exit() without cleanup (a failed ASSERT in a helper, an X error handler)", [] { std::exit(1); }, 0},
        {"Ctrl+C", [] { raise(SIGINT); }, 0},
        {"a timeout's SIGTERM", nullptr, SIGTERM},
        {"a crash", [] { raise(SIGSEGV); }, 0},
        {"abort", [] { std::abort(); }, 0},
        {"SIGKILL", nullptr, SIGKILL},
    };
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tavrel-harness-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.what);
        const std::string pidFile = (dir / "background.pid").string();
        std::filesystem::remove(pidFile);
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t standIn = fork();
        ASSERT_GE(standIn, 0);
        if (standIn == 0) {
            close(report[0]);
            // No core files from the crashes asked for here.
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            const pid_t reader = tavrel::test::StartReader({"-c", "sleep 300 & echo $! > '" + pidFile + ".tmp' && mv '" +
                                                                      pidFile + ".tmp' '" + pidFile + "'; exec sleep 301"},
                                                           "");
            pid_t background = 0;
            for (int i = 0; i < 500 && !background; ++i) {
                std::ifstream in(pidFile);
                if (!(in >> background)) background = 0;
                if (!background) std::this_thread::sleep_for(10ms);
            }
            const pid_t pids[2] = {reader, background};
            if (write(report[1], pids, sizeof pids) != static_cast<ssize_t>(sizeof pids)) _exit(3);
            if (ending.inside) {
                // Let the parent read the pids first.
                std::this_thread::sleep_for(50ms);
                ending.inside();
            }
            pause();
            _exit(0);
        }
        close(report[1]);
        pid_t pids[2] = {0, 0};
        ASSERT_EQ(read(report[0], pids, sizeof pids), static_cast<ssize_t>(sizeof pids));
        close(report[0]);
        ASSERT_GT(pids[0], 0);
        ASSERT_GT(pids[1], 0) << "the reader's own process did not start";
        EXPECT_FALSE(Gone(pids[0]));
        EXPECT_FALSE(Gone(pids[1]));
        if (ending.signal) kill(standIn, ending.signal);
        int status = 0;
        ASSERT_EQ(waitpid(standIn, &status, 0), standIn);
        EXPECT_TRUE(GoneWithin(pids[0], 3s)) << "the reader outlived the test";
        EXPECT_TRUE(GoneWithin(pids[1], 3s)) << "what the reader started outlived the test";
        // Whatever is left goes now, so the next case starts clean.
        kill(pids[0], SIGKILL);
        kill(pids[1], SIGKILL);
    }
    std::filesystem::remove_all(dir);
}

// The window tree walked while another client makes and destroys windows
// all the time, under openbox: a window that goes during the walk is skipped
// (Xlib's default handler would end the whole process on its BadWindow).
TEST(X11Windows, WalkingTheTreeSurvivesWindowsThatGo)
{
    const std::string xvfb = tavrel::test::FindXvfb();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    tavrel::test::XvfbServer server;
    std::string error;
    ASSERT_TRUE(server.start(xvfb, error)) << error;
    tavrel::test::WindowManager manager;
    const bool managed = manager.start(server.name(), error);
    // A client that makes, maps and destroys nested windows as fast as it can.
    const pid_t churn = tavrel::test::SpawnChild([&] {
        Display* x = XOpenDisplay(server.name().c_str());
        if (!x) _exit(2);
        for (const auto end = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < end;) {
            Window top = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 50, 50, 0, 0, 0);
            for (int i = 0; i < 5; ++i) XCreateSimpleWindow(x, top, i, i, 10, 10, 0, 0, 0);
            XMapWindow(x, top);
            XFlush(x);
            XDestroyWindow(x, top);
            XFlush(x);
        }
        _exit(0);
    });
    ASSERT_GT(churn, 0);
    Display* display = XOpenDisplay(server.name().c_str());
    ASSERT_NE(display, nullptr);
    int walks = 0;
    for (const auto end = std::chrono::steady_clock::now() + 2s; std::chrono::steady_clock::now() < end; ++walks) {
        EXPECT_EQ(tavrel::test::WindowFromPid(display, DefaultRootWindow(display), 1), 0u);
        EXPECT_FALSE(tavrel::test::ShowsWindow(display, 1));
    }
    XCloseDisplay(display);
    tavrel::test::EndChild(churn, 0ms, SIGKILL);
    std::printf("(%d walks of the tree%s)\n", walks, managed ? " under openbox" : "");
}

}  // namespace
