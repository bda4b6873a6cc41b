// The search over the default book, in a live reader at 240 x 320: a whole
// cycle that finds nothing (the 35 other lessons unpacked, their record
// lists built and every record scanned, the shown lesson searched), against
// unpacking the same 35 lessons alone. The cycle should cost at most half
// again as much as the unpacking: compare the two times of one run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/lesson_loader.h"
#include "live_reader.h"
#include "platform/entry.h"
#include "platform/runtime.h"
#include "reader/reading_window.h"
#include "registry/registry_path.h"
#include "search/search_engine.h"
#include "state/app_state.h"
#include "support/reader_run.h"

namespace {

// A word of common letters that the default book does not hold: every
// record offers many anchors and each fails after a few codes.
constexpr char AbsentWord[] = "ababab";

void WithReader(const std::function<void()>& body) { WithLiveReader(body, u"Test Fixed", 12, 240, 320); }

void BM_SearchCycleNoHit(benchmark::State& state)
{
    WithReader([&] {
        std::strcpy(appState.searchString, AbsentWord);
        for (auto _ : state) {
            Platform_QueueMessageBoxAnswer(IDOK);
            if (SearchAgain(appState.mainWindow) != 0) {
                state.SkipWithError("the word was found");
                break;
            }
        }
    });
}
BENCHMARK(BM_SearchCycleNoHit)->Unit(benchmark::kMicrosecond);

void BM_UnpackLessons(benchmark::State& state)
{
    WithReader([&] {
        for (auto _ : state) {
            for (int lesson = 2; lesson <= 36; ++lesson) {
                uint8_t* text = LoadLesson(lesson, nullptr);
                benchmark::DoNotOptimize(text);
                std::free(text);
            }
        }
    });
}
BENCHMARK(BM_UnpackLessons)->Unit(benchmark::kMicrosecond);

// The matching alone: the same 35 lessons, unpacked beforehand, searched
// whole (record lists built, every record scanned).
void BM_ScanLessons(benchmark::State& state)
{
    WithReader([&] {
        std::strcpy(appState.searchString, AbsentWord);
        std::vector<uint8_t*> texts;
        for (int lesson = 2; lesson <= 36; ++lesson) texts.push_back(LoadLesson(lesson, nullptr));
        for (auto _ : state) {
            int length = 0;
            for (uint8_t* text : texts) benchmark::DoNotOptimize(SearchLessonText(text, 0, appState.searchString, &length));
        }
        for (uint8_t* text : texts) std::free(text);
    });
}
BENCHMARK(BM_ScanLessons)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
