// The section chooser's list at 480 x 640 with a real Hebrew face and the
// embedded book: opening it to its first painted list (unpack the index,
// put a group of 10 bookmarks in front of it, lay it out, reveal the
// current lesson, highlight its row and scroll it into view, paint), and opening or closing a group with its repaint.
// The list draws into a memory context the size of the screen, as it draws
// into the dialog's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "chooser/bookmarks.h"
#include "chooser/tree_keys.h"
#include "chooser/tree_list.h"
#include "content/lesson_loader.h"
#include "platform/entry.h"
#include "platform/runtime.h"
#include "state/app_state.h"
#include "state/resource_ids.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 640;
constexpr int kScrollBarWidth = 13;

struct Screen {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    FontSpec font{};
    RECT box{0, 0, kWidth - kScrollBarWidth, kHeight};

    Screen()
    {
        char error[256];
        Platform_StartHeadless(kWidth, kHeight);
        Platform_InstallBookPack(EmbeddedBookPack, EmbeddedBookPackSize, error, sizeof error);
        appState.instance = Platform_ModuleInstance();
        appState.font.FontAsciiBase = 1488;
        appState.Flags = 0xD1140040u;
        appState.Lesson = 13;
        static const uint16_t marks[] = {1, 5, 9, 13, 17, 21, 25, 29, 33, 35, 0};
        appState.bookmarkCount = 10;
        appState.bookmarks = static_cast<uint16_t*>(std::malloc(sizeof marks));
        std::memcpy(appState.bookmarks, marks, sizeof marks);
        const std::u16string face = u"Taamey Frank CLM";
        std::memcpy(font.faceName, face.c_str(), (face.size() + 1) * 2);
        font.size = 20;
        font.FontAsciiBase = 1488;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
        SelectObject(dc, bitmap);
        appState.closedGroupIcon = LoadBitmapW(appState.instance, MAKEINTRESOURCEW(ClosedGroupIconResource));
        appState.openGroupIcon = LoadBitmapW(appState.instance, MAKEINTRESOURCEW(OpenGroupIconResource));
        appState.entryIcon = LoadBitmapW(appState.instance, MAKEINTRESOURCEW(EntryIconResource));
    }
    ~Screen()
    {
        std::free(appState.bookmarks);
        appState.bookmarks = nullptr;
        DeleteDC(dc);
        DeleteObject(bitmap);
        Platform_Stop();
    }
    // What the dialog does when it opens, up to the first painted list.
    TreeList* Open(uint16_t lesson) const
    {
        appState.Lesson = lesson;
        int32_t error = 0;
        IndexText* index = Bookmarks_MergeIndex(LoadLesson(IndexLesson, &error));
        TreeList* list = TreeList_Create(dc, &box, &font, 100);
        TreeList_SetIndex(list, index);
        TreeList_Reveal(list, lesson);
        TreeList_Highlight(list, TreeList_FindLesson(list, lesson));
        TreeList_Paint(list);
        return list;
    }
};

void BM_ChooserOpenToFirstPaint(benchmark::State& state)
{
    Screen screen;
    for (auto _ : state) {
        TreeList* list = screen.Open(13);
        benchmark::DoNotOptimize(list->rowsShown);
        state.PauseTiming();
        TreeList_Destroy(list, 1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChooserOpenToFirstPaint)->Unit(benchmark::kMicrosecond);

// The same at a larger text size, with a current lesson that is not
// bookmarked and lies below the first page, so that opening scrolls to its
// row.
void BM_ChooserOpenScrolledToTheLesson(benchmark::State& state)
{
    Screen screen;
    screen.font.size = 32;
    TreeList* probe = screen.Open(31);
    const bool scrolled = probe->topRow > 0;
    TreeList_Destroy(probe, 1);
    if (!scrolled) {
        state.SkipWithError("the lesson's row is on the first page");
        return;
    }
    for (auto _ : state) {
        TreeList* list = screen.Open(31);
        benchmark::DoNotOptimize(list->topRow);
        state.PauseTiming();
        TreeList_Destroy(list, 1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChooserOpenScrolledToTheLesson)->Unit(benchmark::kMicrosecond);

void BM_ChooserGroupToggle(benchmark::State& state)
{
    Screen screen;
    TreeList* list = screen.Open(13);
    // The first group of the book's own index below the bookmark group.
    TreeRow* group = list->rows;
    while (group->flags && !((group->key & KeyGroup) && group->key != 0x8877 && (group->flags & RowVisible))) ++group;
    if (!group->flags) {
        state.SkipWithError("no group in the index");
        TreeList_Destroy(list, 1);
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(TreeList_Toggle(list, group));
    state.counters["rows"] = list->rowCount;
    TreeList_Destroy(list, 1);
}
BENCHMARK(BM_ChooserGroupToggle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
