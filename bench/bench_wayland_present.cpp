// The Wayland screen's present in a window of weston nested in Xvfb, at
// 1920 x 1080 of the compositor's units. A frame at 60 Hz is 16.7 ms.
//
// PageTurnPresent shows what a page turn shows: the reader on the built-in
// book turns the top pane's pages forward and back on a headless screen
// that records each turn's picture and the parts the window manager
// presents; the Wayland screen is then given those pictures and shows those
// parts, one turn an iteration, at the pace of a reader turning pages (the
// compositor has a frame to take the buffer between turns). What is timed is
// the reader's thread's CPU time for the present (the copy into a free
// shared-memory buffer, the damage and the commit) and the event loop's
// turns after it, which finish a present left for want of a free buffer;
// wall_ms is the wall time of the present and the loop's first turn, which
// a loaded machine stretches. WholeFramePresent shows a frame in which every
// pixel changed, back to back, in wall time.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "backend/headless/headless_screen.h"
#include "backend/wayland/wayland_screen.h"
#include "live_reader.h"
#include "reader/paging.h"
#include "state/app_state.h"
#include "support/weston_server.h"
#include "support/xvfb_server.h"
#include "user/window_manager.h"
#include "view/text_view.h"

namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;
// Turns recorded; forward and back in turn, so the replay can go round.
constexpr int RecordedTurns = 8;
// What a reader leaves between two page turns at the quickest.
constexpr auto TurnPace = std::chrono::milliseconds(17);

using platform::backend::ScreenRect;

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Turn {
    std::vector<uint32_t> picture;
    std::vector<ScreenRect> parts;
};

// A headless screen that keeps what each present shows.
class RecordingScreen final : public platform::backend::HeadlessScreen {
public:
    RecordingScreen(double scale, std::vector<Turn>& turns)
        : HeadlessScreen(platform::backend::ScreenOptions{Width, Height, 1, ProgramTitle, scale, scale == 1.0 ? "" : "--scale"}),
          turns_(turns)
    { }
    using Screen::present;
    void present(std::span<const ScreenRect> parts) override
    {
        const size_t count = static_cast<size_t>(deviceWidth()) * static_cast<size_t>(deviceHeight());
        turns_.push_back(Turn{std::vector<uint32_t>(pixels(), pixels() + count), {parts.begin(), parts.end()}});
    }

private:
    std::vector<Turn>& turns_;
};

// The first frame whole (presented before the body runs), then the page
// turns of the top pane.
std::vector<Turn> RecordPageTurns(double scale)
{
    std::vector<Turn> turns;
    WithLiveReader(
        [&] {
            TextView* top = appState.topView;
            const int x = top->x + top->width / 2;
            const int lower = top->y + top->height * 3 / 4, upper = top->y + top->height / 4;
            for (int i = 0; i < RecordedTurns; ++i) {
                OnTap(appState.mainWindow, 0, MAKELPARAM(x, i % 2 == 0 ? lower : upper));
                platform::user::PresentDirty();
            }
        },
        u"Taamey Frank CLM", 20, std::make_unique<RecordingScreen>(scale, turns));
    return turns;
}

// Weston at the scale, its X window holding the output, and the Wayland
// screen's window in it at 1920 x 1080 units; null (with the state told)
// when there is no Xvfb or weston.
struct Desktop {
    tavrel::test::XvfbServer server;
    tavrel::test::WestonServer weston;
    std::unique_ptr<platform::backend::Screen> screen;
};

bool StartDesktop(benchmark::State& state, Desktop& desktop, int scale)
{
    std::string error;
    const std::string xvfb = tavrel::test::FindXvfb();
    const std::string size = std::to_string(Width * scale) + "x" + std::to_string(Height * scale) + "x24";
    if (xvfb.empty() || !desktop.server.start(xvfb, error, size) || !tavrel::test::WestonServer::Installed() ||
        !desktop.weston.start(desktop.server.name(), Width, Height, scale, error)) {
        state.SkipWithError(("no Xvfb or weston: " + error).c_str());
        return false;
    }
    setenv("XDG_RUNTIME_DIR", desktop.weston.runtime().c_str(), 1);
    setenv("WAYLAND_DISPLAY", desktop.weston.socket().c_str(), 1);
    platform::backend::ScreenOptions options;
    options.width = Width;
    options.height = Height;
    options.scale = scale;
    options.title = u"present";
    desktop.screen = platform::backend::CreateWaylandScreen(options, error);
    unsetenv("WAYLAND_DISPLAY");
    if (!desktop.screen) {
        state.SkipWithError(error.c_str());
        return false;
    }
    desktop.screen->pump(false);
    return true;
}

void PageTurnPresent(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    const std::vector<Turn> turns = RecordPageTurns(scale);
    if (turns.size() < 3) {
        state.SkipWithError("the reader presented no page turns");
        return;
    }
    Desktop desktop;
    if (!StartDesktop(state, desktop, scale)) return;
    platform::backend::Screen& screen = *desktop.screen;
    const size_t count = static_cast<size_t>(screen.deviceWidth()) * static_cast<size_t>(screen.deviceHeight());
    if (turns.front().picture.size() != count) {
        state.SkipWithError("the window is not the recorded screen's size");
        return;
    }
    std::copy(turns.front().picture.begin(), turns.front().picture.end(), screen.pixels());
    screen.present(0, 0, screen.deviceWidth(), screen.deviceHeight());
    // The turns once untimed: both buffers made and filled whole, as in a
    // reader that has been shown a while.
    for (size_t i = 1; i < turns.size(); ++i) {
        std::copy(turns[i].picture.begin(), turns[i].picture.end(), screen.pixels());
        screen.present(turns[i].parts);
        std::this_thread::sleep_for(TurnPace);
        screen.pump(false);
    }
    size_t next = 1;
    double wall = 0;
    for (auto _ : state) {
        const Turn& turn = turns[next];
        next = next + 1 < turns.size() ? next + 1 : 1;
        std::copy(turn.picture.begin(), turn.picture.end(), screen.pixels());
        const double cpuStart = ThreadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        screen.present(turn.parts);
        screen.pump(false);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double cpu = ThreadCpuSeconds() - cpuStart;
        // A present left for the event loop (both buffers still held) is
        // finished by the loop once a buffer comes back: its work is the
        // turn's too.
        std::this_thread::sleep_for(TurnPace);
        const double loopStart = ThreadCpuSeconds();
        screen.pump(false);
        cpu += ThreadCpuSeconds() - loopStart;
        state.SetIterationTime(cpu);
    }
    state.counters["wall_ms"] = benchmark::Counter(wall * 1000, benchmark::Counter::kAvgIterations);
    state.counters["parts"] = static_cast<double>(turns[1].parts.size());
    // The device pixels a turn shows (turns forward and back show the same).
    double pixels = 0;
    for (const ScreenRect& part : turns[1].parts) pixels += static_cast<double>(part.width) * part.height;
    state.counters["pixels"] = pixels;
}

void WholeFramePresent(benchmark::State& state)
{
    Desktop desktop;
    if (!StartDesktop(state, desktop, 1)) return;
    platform::backend::Screen& screen = *desktop.screen;
    uint32_t colour = 0x00FFFFFF;
    const size_t pixels = static_cast<size_t>(screen.deviceWidth()) * static_cast<size_t>(screen.deviceHeight());
    for (auto _ : state) {
        // The page turn's drawing is not the present's.
        colour ^= 0x00F0F0F0;
        std::fill(screen.pixels(), screen.pixels() + pixels, colour);
        const auto start = std::chrono::steady_clock::now();
        screen.present(0, 0, screen.deviceWidth(), screen.deviceHeight());
        screen.pump(false);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// A fixed number of turns: each waits a frame, which the manual time leaves out.
BENCHMARK(PageTurnPresent)->ArgName("scale")->Arg(1)->Arg(2)->Iterations(240)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WholeFramePresent)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
