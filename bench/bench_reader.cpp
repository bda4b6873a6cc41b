// The reading window at 480 x 640 with a real Hebrew face and the embedded
// book: a tap that pages the top pane, and Next Article (unpack two lessons,
// lay out both panes, paint). Each benchmark runs inside a live reader: the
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
#include "state/app_state.h"
#include "state/pane_state.h"
#include "support/reader_run.h"
#include "view/text_view.h"

namespace {

void WithReader(const std::function<void()>& body) { WithLiveReader(body, u"Taamey Frank CLM", 20, 480, 640); }

void BM_TapPagesTopPane(benchmark::State& state)
{
    WithReader([&] {
        TextView* top = appState.topView;
        const int x = top->x + top->width / 2;
        const int lower = top->y + top->height * 3 / 4, upper = top->y + top->height / 4;
        bool forward = true;
        for (auto _ : state) {
            // Forward and back in turn, so every tap really pages and paints.
            OnTap(appState.mainWindow, 0, MAKELPARAM(x, forward ? lower : upper));
            forward = !forward;
        }
    });
}
BENCHMARK(BM_TapPagesTopPane)->Unit(benchmark::kMicrosecond);

void BM_NextArticle(benchmark::State& state)
{
    WithReader([&] {
        for (auto _ : state) NextArticle(appState.mainWindow);
    });
}
BENCHMARK(BM_NextArticle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
