// The reading window at 480 x 640 (and a page turn at 1920 x 1080) with a
// real Hebrew face and the embedded book: a tap that pages the top pane, Next Article (unpack two lessons,
// lay out both panes, paint), a line scroll by key and a wheel notch; night colours and the points toggled at
// 1920 x 1080. Each benchmark runs inside a live reader: the
// timing loop is the reader's first input step.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "live_reader.h"
#include "platform/entry.h"
#include "reader/lesson_navigation.h"
#include "reader/paging.h"
#include "registry/registry_path.h"
#include "shell/commands.h"
#include "state/app_state.h"
#include "state/pane_state.h"
#include "state/resource_ids.h"
#include "support/reader_run.h"
#include "view/text_view.h"

namespace {

void WithReader(const std::function<void()>& body, double scale = 1.0)
{
    WithLiveReader(body, u"Taamey Frank CLM", 20, 480, 640, scale);
}

// Taps that page the top pane forward and back in turn, so that every tap
// really pages and paints, as long as the benchmark runs.
void TapPagesInTurn(benchmark::State& state)
{
    TextView* top = appState.topView;
    const int x = top->x + top->width / 2;
    const int lower = top->y + top->height * 3 / 4, upper = top->y + top->height / 4;
    bool forward = true;
    for (auto _ : state) {
        OnTap(appState.mainWindow, 0, MAKELPARAM(x, forward ? lower : upper));
        forward = !forward;
    }
    state.counters["rows"] = top->rowsShown;
}

// The argument is the scale factor in hundredths: the same page turn drawn
// into 960 x 1280 device pixels at 200, 720 x 960 at 150.
void BM_TapPagesTopPane(benchmark::State& state)
{
    WithReader([&] { TapPagesInTurn(state); }, state.range(0) / 100.0);
}
BENCHMARK(BM_TapPagesTopPane)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMicrosecond);

// The same page turn in windows of the given logical width and height at
// scale 1: the handheld's 480 x 640 beside a maximised 1920 x 1080, where
// the reading column keeps the lines (and the work of a turn) to a
// comfortable measure.
void BM_TapPagesTopPaneSized(benchmark::State& state)
{
    WithLiveReader([&] { TapPagesInTurn(state); }, u"Taamey Frank CLM", 20, static_cast<int>(state.range(0)),
                   static_cast<int>(state.range(1)));
}
BENCHMARK(BM_TapPagesTopPaneSized)->Args({480, 640})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// Night colours or the points turned on and off in a maximised 1920 x 1080
// window, each toggle handled to the end: the choice stored, every window
// painted again (night) or both panes laid out and painted (points). One
// frame at 60 Hz is 16.7 ms.
void BM_ToggleLook(benchmark::State& state)
{
    const int command = state.range(0) == 0 ? CommandNight : CommandPoints;
    WithLiveReader(
        [&] {
            for (auto _ : state) {
                SendMessageW(appState.mainWindow, WM_COMMAND, command, 0);
                MSG message;
                while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
            }
        },
        u"Taamey Frank CLM", 20, 1920, 1080);
}
BENCHMARK(BM_ToggleLook)->ArgName("points")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_NextArticle(benchmark::State& state)
{
    WithReader([&] {
        for (auto _ : state) NextArticle(appState.mainWindow);
    });
}
BENCHMARK(BM_NextArticle)->Unit(benchmark::kMicrosecond);

// A line scroll by the Down and Up keys, in turn: what a wheel notch is
// measured against.
void BM_LineScroll(benchmark::State& state)
{
    WithReader([&] {
        appState.topView->topRow = 20;
        bool down = true;
        for (auto _ : state) {
            Commands_KeyDown(appState.mainWindow, down ? VK_DOWN : VK_UP);
            down = !down;
        }
    });
}
BENCHMARK(BM_LineScroll)->Unit(benchmark::kMicrosecond);

// A wheel notch over the top pane (three rows), towards the user and away
// in turn.
void BM_WheelNotch(benchmark::State& state)
{
    WithReader([&] {
        TextView* top = appState.topView;
        top->topRow = 20;
        POINT p{top->x + top->width / 2, top->y + top->height / 2};
        ClientToScreen(appState.mainWindow, &p);
        bool down = true;
        for (auto _ : state) {
            OnMouseWheel(appState.mainWindow, MAKEWPARAM(0, down ? -WHEEL_DELTA : WHEEL_DELTA), MAKELPARAM(p.x, p.y));
            down = !down;
        }
    });
}
BENCHMARK(BM_WheelNotch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
