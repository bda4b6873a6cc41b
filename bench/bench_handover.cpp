// A second start on the desktop, measured as a whole process from exec to
// exit, against a reader that runs on a private Xvfb server under openbox:
// the hand-over (the running reader is asked for its main window, the
// foreground and its parents, then told what to do) and `tavrel --send`.
// The first hand-over opens the running reader's Index; with that dialog in
// front the later ones ask the same questions and leave it be.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/reader_process.h"
#include "support/window_manager.h"
#include "support/x11_windows.h"
#include "support/xvfb_server.h"

namespace {

void SecondStart(benchmark::State& state, std::vector<std::string> args)
{
    tavrel::test::XvfbServer server;
    tavrel::test::WindowManager manager;
    std::string error;
    const std::string xvfb = tavrel::test::FindXvfb();
    if (xvfb.empty() || !server.start(xvfb, error) || !manager.start(server.name(), error)) {
        state.SkipWithError(error.empty() ? "no Xvfb" : error.c_str());
        return;
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tavrel-bench-handover-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string runtime = (dir / "runtime").string();
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const std::string registry = (dir / "registry.reg").string();
    // A face is stored, so the running reader opens no font chooser.
    std::ofstream(registry) << "Windows Registry Editor Version 5.00\n\n"
                               "[HKEY_CURRENT_USER\\Software\\Quillmark\\Tavrel (Selvandor)]\n"
                               "\"FontName\"=\"Test Fixed\"\n";

    Display* display = XOpenDisplay(server.name().c_str());
    const pid_t first = tavrel::test::StartReader({"--registry", registry, "--log", "/dev/null"}, server.name(), runtime);
    bool shown = false;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !shown && std::chrono::steady_clock::now() < deadline;) {
        shown = tavrel::test::ShowsWindow(display, first);
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!shown) state.SkipWithError("the first reader's window did not appear");

    args.insert(args.end(), {"--registry", registry});
    int failures = 0;
    for (auto _ : state) {
        if (!shown) break;
        const auto start = std::chrono::steady_clock::now();
        const pid_t second = tavrel::test::StartReader(args, server.name(), runtime);
        int status = 0;
        waitpid(second, &status, 0);
        tavrel::test::ForgetChild(second);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
    }
    if (failures) state.SkipWithError("a second start did not exit 0");

    tavrel::test::EndChild(first, std::chrono::seconds(5));
    XCloseDisplay(display);
    std::filesystem::remove_all(dir);
}

BENCHMARK_CAPTURE(SecondStart, hand_over, std::vector<std::string>{})->UseManualTime()->Unit(benchmark::kMillisecond);
// Both name the first reader's registry: a second start reads its switches
// there (and writes nothing); --send does not read it. The page turns each time.
BENCHMARK_CAPTURE(SecondStart, send_next_article, std::vector<std::string>{"--send", "273", "109", "0"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
