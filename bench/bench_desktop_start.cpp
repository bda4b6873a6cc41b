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

#include "support/reader_process.h"
#include "support/window_manager.h"
#include "support/x11_windows.h"
#include "support/xvfb_server.h"

namespace {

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
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tavrel-bench-start-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string registry = (dir / "registry.reg").string();
    // A runtime folder of its own: no claim of another reader is in the way.
    const std::string runtime = (dir / "runtime").string();
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);

    for (auto _ : state) {
        std::filesystem::remove(registry);
        const auto start = std::chrono::steady_clock::now();
        const pid_t reader = tavrel::test::StartReader({"--registry", registry, "--log", "/dev/null"}, server.name(), runtime);
        bool shown = false;
        const auto deadline = start + std::chrono::seconds(10);
        while (!shown && std::chrono::steady_clock::now() < deadline) {
            shown = tavrel::test::ShowsWindow(display, reader);
            if (!shown) std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // The reader and whatever it started, by its process group.
        tavrel::test::EndChild(reader, std::chrono::seconds(5));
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
