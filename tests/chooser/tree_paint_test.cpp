// Drawing the tree list, hit testing taps, scrolling by rows, and the
// failure paths of the layout.
#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/runtime.h"
#include "registry/registry_path.h"
#include "state/safe_alloc.h"
#include "tree_fixture.h"

namespace {

using TreePaint = TreeFixture;

// The box used below: 100 wide from x 10, 280 high from y 20. With the test
// face at 12 a two-code title at level 1 covers x 85 to 96 (glyphs 85-89
// and 91-95), its icon 101 to 109; at level 2 the text starts at 72.
const RECT kBox{10, 20, 110, 300};

TEST_F(TreePaint, RowsAreRightAlignedWithTheirIconFourPixelsRight)
{
    Index index;
    index.record(Entry(7), Shown, 1, "ab").record(Group(2), Shown, 2, "cd").record(Group(3), ShownOpen, 2, "ef");
    TreeList* list = MakeList(index, kBox);
    EXPECT_EQ(TreeList_Paint(list), 0);
    EXPECT_EQ(list->rowsShown, 3);
    // Row 0 spans y 20 to 31; a 12-pixel row centres the 9-pixel icon 1 down.
    EXPECT_EQ(Row(25, 80, 112), ".....#####.#####.....#.......#..");
    EXPECT_EQ(Row(20, 80, 112), "....."
                                "#####.#####"
                                "....."
                                "........."
                                "..")
        << "the icon starts a row lower";
    EXPECT_EQ(IconAt(101, 21), "entry");
    EXPECT_EQ(IconAt(101 - 13, 33), "closed");
    EXPECT_EQ(IconAt(101 - 13, 45), "open");
    EXPECT_EQ(Column(72, 32, 58), std::string(24, '#') + "..") << "level 2 text starts 13 further left";
    EXPECT_EQ(Row(59, 10, 110), std::string(100, '.')) << "the rest of the box is cleared";
}

TEST_F(TreePaint, IconsAreCentredInRowsTallerThanNine)
{
    struct Case {
        int size;
        int offset;
    };
    for (const Case& c : {Case{20, 5}, Case{12, 1}, Case{10, 0}, Case{9, 0}, Case{8, 0}}) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        Clear();
        Index index;
        index.record(Entry(7), Shown, 1, "a");
        TreeList* list = MakeList(index, kBox, c.size);
        TreeList_Paint(list);
        const int iconLeft = list->rows[0].x + list->rows[0].textWidth + 4;
        EXPECT_EQ(IconAt(iconLeft, 20 + c.offset), "entry");
        EXPECT_EQ(Row(20 + c.offset - 1, iconLeft, iconLeft + 9), std::string(9, '.'));
    }
}

TEST_F(TreePaint, LargeBoldTitlesAreBlueAndTheContextIsRestored)
{
    Index index;
    index.record(Entry(1), 0x8C, 1, "ab").record(Entry(2), 0x88, 1, "ab").record(Entry(3), 0x8C, 1, "ab");
    TreeList* list = MakeList(index, kBox);
    SetTextColor(dc_, RGB(1, 2, 3));
    const HGDIOBJ font = CurrentFont();
    TreeList_Paint(list);
    // Style 0x0C at size 12 is 15 high, 0x08 12: rows at 20, 35 and 47.
    const std::string first = Row(27, 10, 110);
    EXPECT_NE(first.find('b'), std::string::npos);
    EXPECT_EQ(std::count(first.begin(), first.end(), '#'), 2) << "only the icon's frame is black";
    const std::string second = Row(40, 10, 100);
    EXPECT_EQ(second.find('b'), std::string::npos) << "bold alone is black";
    EXPECT_NE(second.find('#'), std::string::npos);
    EXPECT_NE(Row(55, 10, 100).find('b'), std::string::npos);
    EXPECT_EQ(GetTextColor(dc_), RGB(1, 2, 3));
    EXPECT_EQ(CurrentFont(), font);
}

TEST_F(TreePaint, TheHighlightedRecordIsDrawnInTheSelectionColoursAcrossTheBox)
{
    // Rows: 0 entry at y 20, 1 group at level 2 at y 32, 2 a large bold
    // (blue) entry 15 high at y 44, 3 an entry at y 59, 4-5 a title wrapped
    // onto two lines at y 71 and 83; the rest of the box is empty.
    Index index;
    index.record(Entry(7), Shown, 1, "ab")
        .record(Group(2), Shown, 2, "cd")
        .record(Entry(3), 0x8C, 1, "ab")
        .record(Entry(9), Shown, 1, "ef")
        .record(Entry(11), Shown, 1, "abcd efgh ijkl mnop");
    TreeList* list = MakeList(index, kBox);
    ASSERT_EQ(list->rowCount, 6);
    TreeList_Paint(list);
    std::vector<std::string> plain;
    for (int y = 20; y < 110; ++y) plain.push_back(Row(y, 10, 110));

    struct Case {
        int32_t highlight;
        int top;     // the highlighted lines' first and last pixel row
        int bottom;  // (bottom below top: none)
    };
    for (const Case& c : {Case{1, 32, 43}, Case{2, 44, 58}, Case{4, 71, 94}, Case{TreeNoHighlight, 0, -1}}) {
        SCOPED_TRACE("highlight " + std::to_string(c.highlight));
        Clear();
        list->highlight = c.highlight;
        TreeList_Paint(list);
        std::string expected;
        for (int y = 20; y < 110; ++y) expected += y >= c.top && y <= c.bottom ? 's' : '.';
        EXPECT_EQ(Column(10, 20, 110), expected) << "the strip starts at the box's left edge, as tall as the lines";
        EXPECT_EQ(Column(99, 20, 110), expected) << "and is behind the gap before the icons";
        for (int y = 20; y < 110; ++y)
            if (y < c.top || y > c.bottom) {
                EXPECT_EQ(Row(y, 10, 110), plain[static_cast<size_t>(y - 20)]) << "y " << y;
            }
    }

    // The group's line: its text in the selection's ink, its icon as ever.
    Clear();
    list->highlight = 1;
    TreeList_Paint(list);
    EXPECT_EQ(Row(37, 10, 110),
              std::string(62, 's') + "....." + "s" + "....." + std::string(5, 's') + std::string(9, '#') + std::string(13, 's'));
    EXPECT_EQ(Row(32, 10, 110), std::string(62, 's') + "....." + "s" + "....." + std::string(27, 's'));
    EXPECT_EQ(IconAt(88, 33), "closed");

    // A blue heading turns to the selection's ink too, and the context keeps
    // its colour.
    Clear();
    list->highlight = 2;
    SetTextColor(dc_, RGB(1, 2, 3));
    TreeList_Paint(list);
    const std::string heading = Row(50, 10, 110);
    EXPECT_EQ(heading.find('b'), std::string::npos);
    EXPECT_NE(heading.find('.'), std::string::npos);
    EXPECT_EQ(GetTextColor(dc_), RGB(1, 2, 3));
}

TEST_F(TreePaint, PaintStopsAtTheFirstRowThatDoesNotFitEvenAHiddenOne)
{
    // A visible row of 12, a hidden large row of 15, a visible row of 12,
    // in a box 24 high: the hidden row does not fit the 12 left, so the
    // third row is not drawn although it would fit.
    Index index;
    index.record(Entry(1), Shown, 1, "ab").record(Entry(2), 0x04, 1, "ab").record(Entry(3), Shown, 1, "ab");
    TreeList* list = MakeList(index, RECT{10, 20, 110, 44});
    TreeList_Paint(list);
    EXPECT_EQ(list->rowsShown, 1);
    EXPECT_EQ(Row(37, 80, 100), std::string(20, '.'));
    EXPECT_EQ(TreeList_HitTest(list, 90, 40), TreeHitBelowRows) << "the hit test walks the same rows";
}

TEST_F(TreePaint, ScrollingMovesByRowsWithinRangeAndPaintsOnlyOnChange)
{
    Index index;
    for (uint16_t i = 1; i <= 10; ++i) index.record(Entry(i), Shown, 1, std::string(1, static_cast<char>('a' + i)));
    TreeList* list = MakeList(index, RECT{10, 20, 110, 80});  // room for 5 rows
    ASSERT_EQ(list->maxTopRow, 5);
    struct Step {
        int delta;
        int result;
        int topRow;
    };
    const Step steps[] = {{-1, 1, 0}, {2, 0, 2}, {100, 0, 5}, {1, 1, 5}, {-3, 0, 2}, {-100, 0, 0}};
    for (const Step& s : steps) {
        SetPixel(dc_, 12, 22, RGB(255, 0, 0));  // wiped by any paint
        EXPECT_EQ(TreeList_Scroll(list, s.delta), s.result) << "delta " << s.delta;
        EXPECT_EQ(list->topRow, s.topRow);
        EXPECT_EQ(GetPixel(dc_, 12, 22) == RGB(255, 0, 0), s.result == 1) << "painted only when moved";
    }
    EXPECT_EQ(TreeList_Scroll(nullptr, 1), -1);

    // Groups closed under a scrolled list: the paint pulls topRow back.
    list->topRow = 9;
    TreeList_Paint(list);
    EXPECT_EQ(list->topRow, 9);
    list->topRow = 11;
    TreeList_Paint(list);
    EXPECT_EQ(list->topRow, 5);
}

TEST_F(TreePaint, AfterScrollingTheIconStandsBesideTheFirstShownLine)
{
    // A group title in three rows, then an entry; scrolled by one row.
    Index index;
    index.record(Group(1), ShownOpen, 0, "ab cd ef").record(Entry(3), Shown, 1, "gh");
    TreeList* list = MakeList(index, RECT{10, 20, 37, 300});  // 27 wide: two codes and a space... per row
    ASSERT_GE(list->rowCount, 3);
    list->topRow = 1;
    TreeList_Paint(list);
    const TreeRow& second = list->rows[1];
    EXPECT_EQ(IconAt(second.x + second.textWidth + 4, 21), "open");
}

TEST_F(TreePaint, TapsHitRowsTextIconsAndGroupsToTheRight)
{
    // Row 0: entry 7 at level 1 (y 20-32, text 85-97). Row 1: group 2 at
    // level 2 (y 32-44, text 72-84). Row 2: entry 9 at level 2 (y 44-56).
    // Row 3: plain line 6 at level 2 (y 56-68).
    Index index;
    index.record(Entry(7), Shown, 1, "ab")
        .record(Group(2), ShownOpen, 2, "cd")
        .record(Entry(9), Shown, 2, "ef")
        .record(6, Shown, 2, "gh");
    struct Case {
        const char* name;
        int x, y;
        int32_t result;
    };
    const Case cases[] = {
        {"left edge of the text, top of the box", 85, 20, 7},
        {"left of the text", 84, 25, 0},
        {"13 right of the text, the box's right edge", 110, 25, 7},
        {"beyond the box's right edge", 111, 25, 0},
        {"a row's bottom line belongs to it", 90, 32, 7},
        {"the next line is the next row", 80, 33, -2},
        {"on a group's text", 72, 38, -2},
        {"14 right of a group's text", 98, 38, -2},
        {"13 right of an entry's text", 97, 50, 9},
        {"14 right of an entry's text", 98, 50, 0},
        {"a plain line toggles too", 75, 60, -6},
        {"below the last row", 60, 100, TreeHitBelowRows},
        {"the box's bottom edge", 60, 300, TreeHitBelowRows},
        {"below the box", 60, 301, 0},
        {"left of the box", 9, 25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeList* list = MakeList(index, kBox);
        EXPECT_EQ(TreeList_HitTest(list, c.x, c.y), c.result);
    }
    EXPECT_EQ(TreeList_HitTest(nullptr, 90, 25), 0);
}

TEST_F(TreePaint, AWideBoxKeepsItsRowsAndIconsOffItsSides)
{
    // A box of a desktop's width, 400 from x 20: the test face at 12 has an
    // em of 12, so the rows keep 3 pixels off the left side and 3 + 4 + 9
    // off the right one, where the icon stands. A top-level entry "ab"
    // covers 392 to 403, its icon 408 to 416; a group one level deeper
    // ends 13 further left; a long title wraps within x 23 to 404.
    const RECT wide{20, 20, 420, 300};
    std::string longTitle;
    for (int i = 0; i < 30; ++i) longTitle += i ? " ab" : "ab";
    Index index;
    index.record(Entry(7), Shown, 0, "ab").record(Group(2), ShownOpen, 1, "cd").record(Entry(9), Shown, 0, longTitle);
    TreeList* list = MakeList(index, wide);
    ASSERT_EQ(TreeList_Paint(list), 0);
    ASSERT_GE(list->rowCount, 4);
    EXPECT_EQ(list->rows[0].x, 392);
    EXPECT_EQ(Row(25, 388, 420), "....#####.#####.....#.......#...") << "text, gap, icon, then the margin";
    EXPECT_EQ(IconAt(408, 21), "entry");
    EXPECT_EQ(IconAt(408 - 13, 33), "open");
    for (int row = 2; row < list->rowCount; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_GE(list->rows[row].x, 23);
        EXPECT_EQ(list->rows[row].x + list->rows[row].textWidth, 404) << "wrapped rows end where the first one does";
    }
    for (int y = 20; y < 20 + list->rowCount * 12; ++y) {
        SCOPED_TRACE("y " + std::to_string(y));
        EXPECT_EQ(Row(y, 20, 23), "...");
        EXPECT_EQ(Row(y, 417, 420), "...");
    }

    // Taps follow the rows: the icon is the entry's, the margin beside it
    // is nothing for an entry and the group's for a group.
    struct Case {
        const char* name;
        int x, y;
        int32_t result;
    };
    const Case cases[] = {
        {"the entry's text", 392, 25, 7},
        {"left of the entry's text", 391, 25, 0},
        {"13 right of the entry's text", 417, 25, 7},
        {"the margin right of that", 418, 25, 0},
        {"the group's text", 379, 38, -2},
        {"right of the group's icon", 419, 38, -2},
        {"a wrapped row's text", 403, 50, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeList* fresh = MakeList(index, wide);
        EXPECT_EQ(TreeList_HitTest(fresh, c.x, c.y), c.result);
    }
}

TEST_F(TreePaint, TappingAGroupTogglesAndRepaints)
{
    Index index;
    index.record(Group(2), ShownOpen, 1, "cd").record(Entry(9), Shown, 2, "ef");
    TreeList* list = MakeList(index, kBox);
    TreeList_Paint(list);
    ASSERT_EQ(IconAt(101, 21), "open");
    EXPECT_EQ(TreeList_HitTest(list, 90, 25), -2);
    EXPECT_EQ(IconAt(101, 21), "closed");
    EXPECT_EQ(Row(38, 60, 100), std::string(40, '.')) << "the entry is gone";
    EXPECT_EQ(TreeList_HitTest(list, 90, 40), TreeHitBelowRows);
}

TEST_F(TreePaint, MissingPiecesDrawNothing)
{
    EXPECT_EQ(TreeList_Paint(nullptr), -1);
    TreeList* empty = MakeList(Index{});
    EXPECT_EQ(TreeList_SetIndex(empty, nullptr), 2);
    EXPECT_EQ(TreeList_Paint(empty), -1);
    EXPECT_EQ(TreeList_HitTest(empty, 100, 100), 0);

    // Without icons the text is still drawn.
    HBITMAP entry = appState.entryIcon;
    appState.entryIcon = nullptr;
    Index index;
    index.record(Entry(7), Shown, 1, "ab");
    TreeList* list = MakeList(index, kBox);
    TreeList_Paint(list);
    EXPECT_EQ(Row(25, 80, 112), ".....#####.#####................");
    appState.entryIcon = entry;
}

// Layout with an allocator that fails: the user is told, the settings are
// saved, and the list stays terminated and usable.
class TreeMemory : public TreeFixture {
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        char pattern[] = "/tmp/tavrel-chooser-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        Registry_SetPath(directory_ + "/registry.reg");
        ASSERT_TRUE(Platform_StartHeadless(240, 320));
        Platform_SetLogSink([](const char* line, void* self) { static_cast<TreeMemory*>(self)->log_.push_back(line); }, this);
    }
    void TearDown() override
    {
        SetSafeAllocFunction(nullptr);
        Platform_SetLogSink(nullptr, nullptr);
        Platform_Stop();
        std::filesystem::remove_all(directory_);
        TreeFixture::TearDown();
    }
    std::string directory_;
    std::vector<std::string> log_;
};

int g_allocationsLeft = 0;
void* FailAfter(size_t size) { return g_allocationsLeft-- > 0 ? std::malloc(size) : nullptr; }

TEST_F(TreeMemory, RunningOutWhileGrowingEndsTheLayoutCleanly)
{
    Index index;
    for (int i = 1; i <= 150; ++i) index.record(Entry(static_cast<uint16_t>(i)), Shown, 1, "ab");
    TreeList* list = MakeList(Index{}, kBox, 12, 100);
    ASSERT_NE(list, nullptr);
    // The style font exists before the allocator fails.
    SelectObject(dc_, TreeList_SelectStyle(list, 1));
    const HGDIOBJ font = CurrentFont();
    Platform_QueueMessageBoxAnswer(IDOK);
    g_allocationsLeft = 1;  // the scratch title; the grown table fails
    SetSafeAllocFunction(&FailAfter);
    EXPECT_EQ(TreeList_SetIndex(list, index.make()), TreeOutOfMemory);
    SetSafeAllocFunction(nullptr);
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.back(), "messagebox \"There is not enough memory, aborting\" \"Error\" -> 1");
    EXPECT_EQ(list->rowCount, 100);
    EXPECT_EQ(list->rows[100].flags, 0);
    EXPECT_EQ(CurrentFont(), font);
    EXPECT_EQ(TreeList_Paint(list), 0);
    EXPECT_EQ(list->rowsShown, 23);
    EXPECT_EQ(TreeList_HitTest(list, 90, 25), 1);
}

TEST_F(TreeMemory, NoListWithoutMemory)
{
    Platform_QueueMessageBoxAnswer(IDOK);
    g_allocationsLeft = 0;
    SetSafeAllocFunction(&FailAfter);
    FontSpec spec{};
    EXPECT_EQ(TreeList_Create(dc_, &kBox, &spec, 100), nullptr);
    Platform_QueueMessageBoxAnswer(IDOK);
    g_allocationsLeft = 1;  // the list, not its rows
    EXPECT_EQ(TreeList_Create(dc_, &kBox, &spec, 100), nullptr);
    SetSafeAllocFunction(nullptr);
    EXPECT_EQ(TreeList_Create(nullptr, &kBox, &spec, 100), nullptr);
}

}  // namespace
