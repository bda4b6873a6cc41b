// A first start on the desktop: from exec of the tavrel process to its window
// mapped and viewable on a private Xvfb server, with openbox managing the
// window and without a window manager. Each run starts with a fresh registry
// (a true first start, whose font dialog opens after the window shows) and
// ends the reader with SIGTERM outside the measured time.
#include <benchmark/benchmark.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/window_manager.h"
#include "support/xvfb_server.h"

namespace {

// The viewable window, at any depth under parent, whose _NET_WM_PID is pid.
bool Viewable(Display* display, Window parent, Atom netWmPid, pid_t pid)
{
    Window root, up, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
                Success &&
            data && items == 1 && *reinterpret_cast<long*>(data) == pid) {
            XWindowAttributes a{};
            found = XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable;
        }
        if (data) XFree(data);
        if (!found) found = Viewable(display, children[i], netWmPid, pid);
    }
    if (children) XFree(children);
    return found;
}

void FirstStartToMappedWindow(benchmark::State& state, bool managed)
{
    tavrel::test::XvfbServer server;
    tavrel::test::WindowManager manager;
    std::string error;
    const std::string xvfb = tavrel::test::FindXvfb();
    if (xvfb.empty() || !server.start(xvfb, error)) {
        state.SkipWithError("no Xvfb");
        return;
    }
    if (managed && !manager.start(server.name(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Display* display = XOpenDisplay(server.name().c_str());
    const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tavrel-bench-start-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string registry = (dir / "registry.reg").string();

    for (auto _ : state) {
        std::filesystem::remove(registry);
        const auto start = std::chrono::steady_clock::now();
        const pid_t reader = fork();
        if (reader == 0) {
            setenv("DISPLAY", server.name().c_str(), 1);
            execl(TAVREL_EXECUTABLE, "tavrel", "--registry", registry.c_str(), "--log", "/dev/null", static_cast<char*>(nullptr));
            _exit(127);
        }
        bool shown = false;
        const auto deadline = start + std::chrono::seconds(10);
        while (!shown && std::chrono::steady_clock::now() < deadline) {
            shown = Viewable(display, DefaultRootWindow(display), netWmPid, reader);
            if (!shown) std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        kill(reader, SIGTERM);
        int status = 0;
        waitpid(reader, &status, 0);
        if (!shown) {
            state.SkipWithError("the window did not appear");
            break;
        }
    }
    XCloseDisplay(display);
    std::filesystem::remove_all(dir);
}

BENCHMARK_CAPTURE(FirstStartToMappedWindow, without_window_manager, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstStartToMappedWindow, with_openbox, true)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
