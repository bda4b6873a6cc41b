// The text view's speed with a real Hebrew face: laying a 10 KB lesson out
// at the widths of the small and the large screen, and painting a whole
// 480 x 640 pane of it. Each is also reported against copying the same
// bytes (the lesson for the layout, the pane's pixels for the painting), as
// the counter vs_copy: how many copies of those bytes one layout or one
// paint costs. Two plain copy benchmarks show the baselines themselves, and
// one pen motion of a drag shows what selecting costs in a large pane. A
// page turn with justified lines is compared with one of ragged lines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "state/app_state.h"
#include "view/selection.h"
#include "view/text_view.h"

namespace {

constexpr size_t kLessonBytes = 10 * 1024;
constexpr int kPaneWidth = 480;
constexpr int kPaneHeight = 640;

// A lesson of about 10 KB shaped like the book's: a title, then reversed,
// right-aligned paragraphs of pointed words stored in visual order (each
// point before its letter), an occasional rule and hanging word.
std::vector<uint8_t> MakeLesson()
{
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    std::vector<uint8_t> text = {0xDC, 0, 'c', 'b', 'a', ' ', 'e', 'd', 0};
    while (text.size() < kLessonBytes - 400) {
        if (next(8) == 0) {
            const uint8_t rule[] = {0xC7, 190, 0};
            text.insert(text.end(), rule, rule + 3);
        }
        text.push_back(0xB1);
        text.push_back(next(4) == 0 ? 0xC0 : 0x04);
        const int words = 20 + static_cast<int>(next(60));
        for (int w = 0; w < words; ++w) {
            if (w) text.push_back(' ');
            const int letters = 2 + static_cast<int>(next(6));
            for (int l = 0; l < letters; ++l) {
                if (next(10) < 6) text.push_back(static_cast<uint8_t>(21 + next(11)));
                const uint32_t kind = next(20);
                text.push_back(kind == 0 ? static_cast<uint8_t>(65 + next(26)) : static_cast<uint8_t>(97 + next(27)));
            }
        }
        text.push_back(0);
    }
    text.push_back(0);
    return text;
}

const std::vector<uint8_t>& Lesson()
{
    static const std::vector<uint8_t> lesson = MakeLesson();
    return lesson;
}

LessonText* LessonCopy()
{
    auto* text = static_cast<LessonText*>(std::malloc(Lesson().size()));
    std::memcpy(text, Lesson().data(), Lesson().size());
    return text;
}

// Nanoseconds one memcpy of size bytes takes, measured once per size.
double CopyNanoseconds(size_t size)
{
    std::vector<uint8_t> from(size, 0x5A), to(size);
    const int rounds = static_cast<int>(std::max<size_t>(50, (size_t{256} << 20) / size));
    for (int i = 0; i < 10; ++i) std::memcpy(to.data(), from.data(), size);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / rounds;
}

// A memory context with a pane-sized bitmap and a view over it.
struct Pane {
    // The bitmap is the large pane's size unless the pane needs more.
    explicit Pane(int width, int height)
    {
        appState.font.FontAsciiBase = 1488;
        appState.Flags = DefaultFlags & ~FlagReverse;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, std::max(width, kPaneWidth), std::max(height, kPaneHeight));
        oldBitmap = SelectObject(dc, bitmap);
        FontSpec spec{};
        const std::u16string face = u"Frank Ruehl CLM";
        std::memcpy(spec.faceName, face.data(), face.size() * sizeof(char16_t));
        spec.size = 20;
        spec.FontAsciiBase = 1488;
        const RECT box{0, 0, width, height};
        view = TextView_Create(dc, &box, &spec, 100);
        TextView_SetText(view, LessonCopy(), 1);
    }
    ~Pane()
    {
        TextView_Destroy(view, 1);
        SelectObject(dc, oldBitmap);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    TextView* view = nullptr;
};

template <typename Work> void RunAgainstCopy(benchmark::State& state, size_t copiedBytes, Work work)
{
    const double copy = CopyNanoseconds(copiedBytes);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) work();
    const auto end = std::chrono::steady_clock::now();
    const double each = std::chrono::duration<double, std::nano>(end - start).count() / static_cast<double>(state.iterations());
    state.counters["vs_copy"] = each / copy;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(copiedBytes));
}

void BM_LayOutLesson(benchmark::State& state)
{
    Pane pane(static_cast<int>(state.range(0)), kPaneHeight);
    RunAgainstCopy(state, Lesson().size(), [&] { benchmark::DoNotOptimize(TextView_SetText(pane.view, pane.view->text, 0)); });
    state.counters["lines"] = pane.view->lineCount;
}

void BM_PaintPane(benchmark::State& state)
{
    Pane pane(kPaneWidth, kPaneHeight);
    RunAgainstCopy(state, static_cast<size_t>(kPaneWidth) * kPaneHeight * 4,
                   [&] { benchmark::DoNotOptimize(TextView_Paint(pane.view, 1)); });
    state.counters["rows"] = pane.view->rowsShown;
}

// What one pen motion of a drag costs in a 1024 x 768 pane: the caret
// under the pen, the new selection, and the rows it changed painted again,
// as the reading window paints them. The pen moves along a row and then a
// row down and back, as a hand does. The same with the whole pane painted
// shows what painting only the changed rows saves.
void DragMotions(benchmark::State& state, bool wholePane)
{
    constexpr int width = 1024, height = 768;
    Pane pane(width, height);
    TextView_Paint(pane.view, 1);
    const int anchor = TextView_CaretAt(pane.view, width - 40, 30);
    int motion = 0;
    for (auto _ : state) {
        const int step = motion++ % 16;
        const int x = width / 3 + (step < 8 ? step : 16 - step) * 9;
        const int y = height / 2 + (step == 7 || step == 8 ? 24 : 0);
        const SelectionBounds before = TextView_SelectionBounds(pane.view);
        const int caret = TextView_CaretAt(pane.view, x, y);
        TextView_Select(pane.view, anchor, caret);
        if (wholePane) benchmark::DoNotOptimize(TextView_Paint(pane.view, 1));
        else benchmark::DoNotOptimize(TextView_PaintSelectionChange(pane.view, before, RGB(255, 255, 255)));
    }
    state.counters["rows"] = pane.view->rowsShown;
    state.counters["selected"] = TextView_HasSelection(pane.view);
}
void BM_DragRepaint(benchmark::State& state) { DragMotions(state, false); }
void BM_DragRepaintWholePane(benchmark::State& state) { DragMotions(state, true); }

// Page turns of a 480 x 640 pane, the text scrolled a page on and back and
// painted each time, with Justify on (argument 1) or off (0). vs_ragged is
// their processor time against that of ragged page turns timed in the same
// run, before the benchmark's own loop.
void TurnOnAndBack(Pane& pane)
{
    const int page = pane.view->rowsShown > 1 ? pane.view->rowsShown - 1 : 1;
    benchmark::DoNotOptimize(TextView_Scroll(pane.view, page, 1, 1));
    benchmark::DoNotOptimize(TextView_Scroll(pane.view, -page, 1, 1));
}

// Processor time, which the other programs of a busy machine do not add to.
double CpuNanoseconds() { return static_cast<double>(std::clock()) * (1e9 / CLOCKS_PER_SEC); }

double RaggedTurnsNanoseconds()
{
    Pane ragged(kPaneWidth, kPaneHeight);
    TextView_Paint(ragged.view, 1);
    constexpr int rounds = 1000;
    for (int i = 0; i < 10; ++i) TurnOnAndBack(ragged);
    const double start = CpuNanoseconds();
    for (int i = 0; i < rounds; ++i) TurnOnAndBack(ragged);
    return (CpuNanoseconds() - start) / rounds;
}

void BM_PageTurn(benchmark::State& state)
{
    const double ragged = RaggedTurnsNanoseconds();
    Pane pane(kPaneWidth, kPaneHeight);
    TextView_SetJustify(pane.view, static_cast<int>(state.range(0)));
    TextView_Paint(pane.view, 1);
    int spread = 0;
    for (const LineRecord* line = pane.view->lines; line->flags; ++line) spread += line->spread > 0;
    const double start = CpuNanoseconds();
    for (auto _ : state) TurnOnAndBack(pane);
    const double each = (CpuNanoseconds() - start) / static_cast<double>(state.iterations());
    state.counters["vs_ragged"] = each / ragged;
    state.counters["spread_lines"] = spread;
}

void BM_CopyBytes(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> from(size, 0x5A), to(size);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

}  // namespace

BENCHMARK(BM_LayOutLesson)->Arg(240)->Arg(480)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintPane)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragRepaintWholePane)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageTurn)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyBytes)->Arg(static_cast<int64_t>(kLessonBytes))->Arg(kPaneWidth* kPaneHeight * 4);
