// The selection of a text view: the caret under a point, whole characters,
// reading order through ordinary and reversed records, the run each string
// gives, and the painting in the selection colours beside the search's
// highlight, across a scroll and gone with a new text.
#include <gtest/gtest.h>

#include <string>

#include "view/selection.h"
#include "view/view_internal.h"
#include "view_fixture.h"

namespace {

class SelectionTest : public ViewFixture {
protected:
    TextView* Laid(const Lesson& lesson, int size = 12, RECT pane = RECT{0, 0, kWidth, kHeight})
    {
        TextView* view = MakeView(size, pane);
        EXPECT_EQ(TextView_SetText(view, lesson.make(), 1), 0);
        return view;
    }
    // Row with 's' for the selection's background; its letters are drawn in
    // the selection's text colour, white, and read '.'.
    std::string SelRow(int y, int x0, int x1) const
    {
        std::string row = Row(y, x0, x1);
        for (int x = x0; x < x1; ++x)
            if (Pixel(x, y) == GetSysColor(COLOR_HIGHLIGHT)) row[x - x0] = 's';
        return row;
    }
};

// Two lines: "abcde" from offset 2 at the left of row 0, and the reversed
// "dcba" from offset 10 at the right of row 12 (x 216 to 240), read "abcd"
// from the right.
Lesson TwoRecords() { return Lesson().record(0x01, 0, "abcde").record(0x31, 0, "dcba"); }

TEST_F(SelectionTest, TheCaretUnderAPointIsTheNearestCharacterBoundary)
{
    TextView* view = Laid(TwoRecords());
    ASSERT_EQ(view->lines[1].start, 10);
    ASSERT_EQ(view->lines[1].x, 216);
    struct Case {
        int x, y, caret;
    };
    const Case cases[] = {
        {0, 5, 2},                 // the left half of "a"
        {2, 5, 2},     {3, 5, 3},  // its right half: after it
        {9, 0, 4},                 // the right half of "b", on the row's first pixel
        {29, 11, 7},               // the right half of "e": the string's end
        {200, 5, 7},               // right of the row: its nearest end
        {217, 12, 10},             // the left half of the reversed "d", its reading end
        {239, 23, 14},             // the right half of "a", its reading start
        {100, 14, 10},             // left of the reversed row
        {-50, 5, 2},               // left of the pane
        {3, -40, 3},               // above the rows: the first row shown
        {239, 300, 14}             // below them: the last
    };
    for (const Case& c : cases) EXPECT_EQ(TextView_CaretAt(view, c.x, c.y), c.caret) << c.x << "," << c.y;
    // The first row shown is the one hit.
    view->topRow = 1;
    EXPECT_EQ(TextView_CaretAt(view, 217, 1), 10);
    EXPECT_EQ(TextView_CaretAt(nullptr, 0, 0), -1);
    TextView* empty = MakeView();
    EXPECT_EQ(TextView_CaretAt(empty, 0, 0), -1);
}

TEST_F(SelectionTest, APointStaysWithTheLetterItStandsOverAndABlankRowBelongsAbove)
{
    // "a", two points, "b": the points, at offsets 3 and 4, stand over "b".
    // The record ends a paragraph, so row 12 is blank.
    TextView* view = Laid(Lesson()
                              .record(0x81, 0,
                                      "a\x15\x16"
                                      "bc")
                              .record(0x01, 0, "fg"));
    EXPECT_EQ(TextView_CaretAt(view, 2, 5), 2);
    EXPECT_EQ(TextView_CaretAt(view, 3, 5), 3);  // after "a" is before the points
    EXPECT_EQ(TextView_CaretAt(view, 9, 5), 6);  // after "b"
    EXPECT_EQ(TextView_CaretAt(view, 1, 15), 2);
    EXPECT_EQ(TextView_CaretAt(view, 1, 25), 10);
    // A caret given between a point and its letter moves before the points.
    TextView_Select(view, 5, 7);
    EXPECT_EQ(view->selAnchor, 3);
    EXPECT_EQ(view->selFocus, 7);
    TextView_Select(view, 4, 2);
    EXPECT_EQ(view->selAnchor, 3);
    EXPECT_EQ(view->selFocus, 2);
    // Points at a string's end have no letter after them.
    view = Laid(Lesson().record(0x01, 0, "ab\x15"));
    TextView_Select(view, 5, 2);
    EXPECT_EQ(view->selAnchor, 5);
    // A caret outside every string selects nothing.
    TextView_Select(view, 2, 40);
    EXPECT_FALSE(TextView_HasSelection(view));
}

TEST_F(SelectionTest, EachStringGivesTheRunOfItTheSelectionCoversInReadingOrder)
{
    // Strings: "abcde" 2..7, reversed "hgf" 10..13, "ij" 16..18, reversed
    // "nmlk" 21..25.
    TextView* view = Laid(Lesson().record(0x01, 0, "abcde").record(0x31, 0, "hgf").record(0x01, 0, "ij").record(0x31, 0, "nmlk"));
    struct Case {
        const char* what;
        int anchor, focus;
        int at, from, to;
    };
    const Case cases[] = {
        {"inside an ordinary string", 3, 5, 4, 3, 5},
        {"the same backwards", 5, 3, 4, 3, 5},
        {"inside a reversed string: read from its end", 13, 11, 12, 11, 13},
        {"from an ordinary string: its rest", 4, 23, 2, 4, 7},
        {"into a reversed one: from its end", 4, 23, 22, 23, 25},
        {"a reversed string begun in: read to its start", 12, 17, 11, 10, 12},
        {"the focus read first", 17, 12, 16, 16, 17},
        {"a string outside", 12, 17, 3, 0, 0},
        {"and one past the end", 12, 17, 22, 0, 0},
    };
    for (const Case& c : cases) {
        TextView_Select(view, c.anchor, c.focus);
        const SelectedRun run = Selection_RunAt(TextView_SelectionBounds(view), c.at);
        EXPECT_EQ(run.from, c.from) << c.what;
        EXPECT_EQ(run.to, c.to) << c.what;
    }
    // The strings between are whole.
    TextView_Select(view, 3, 24);
    const SelectedRun between = Selection_RunAt(TextView_SelectionBounds(view), 11);
    EXPECT_LE(between.from, 10);
    EXPECT_GE(between.to, 13);
    // Select All runs from the first string's reading start to the last's
    // reading end: the start of "abcde" and the stored start of "nmlk".
    TextView_SelectAll(view);
    EXPECT_EQ(view->selAnchor, 2);
    EXPECT_EQ(view->selFocus, 21);
    const SelectionBounds all = TextView_SelectionBounds(view);
    EXPECT_EQ(Selection_RunAt(all, 2).from, 2);
    EXPECT_EQ(Selection_RunAt(all, 22).to, 25);
    TextView_ClearSelection(view);
    EXPECT_FALSE(TextView_SelectionBounds(view).any);
    EXPECT_EQ(Selection_RunAt(TextView_SelectionBounds(view), 4).to, 0);
}

TEST_F(SelectionTest, TheSelectionIsPaintedInTheSelectionColoursAboveTheHighlightAndThroughAScroll)
{
    for (int mode : {MappingUnicode, MappingCodePage}) {
        UseMode(mode);
        Clear();
        TextView* view = Laid(TwoRecords());
        // The rest of the first string from "b", and the reading "ab" of the
        // second: the stored "ba" at x 228. The highlight on "de" is under
        // the selection.
        TextView_Select(view, 3, 12);
        view->markStart = 5;
        view->markEnd = 7;
        EXPECT_EQ(TextView_Paint(view, 1), 0);
        EXPECT_EQ(SelRow(5, 0, 31), "#####." + std::string(".....s.....s.....s.....s") + ".") << mode;
        EXPECT_EQ(SelRow(15, 214, 240), "..#####.#####......s.....s") << mode;
        // Scrolled by a row, the second record's run comes up with it.
        view->topRow = 1;
        Clear();
        EXPECT_EQ(TextView_Paint(view, 1), 0);
        EXPECT_EQ(SelRow(3, 214, 240), "..#####.#####......s.....s") << mode;
        // A new text takes the selection with it.
        EXPECT_EQ(TextView_SetText(view, TwoRecords().make(), 1), 0);
        EXPECT_FALSE(TextView_HasSelection(view));
        Clear();
        EXPECT_EQ(TextView_Paint(view, 1), 0);
        EXPECT_FALSE(Any(GetSysColor(COLOR_HIGHLIGHT)));
    }
}

TEST_F(SelectionTest, AChangedSelectionPaintsOnlyTheRowsItChangedAndNothingOutsideThePane)
{
    // Four one-line records in a pane with white above and below it.
    const RECT pane{0, 20, kWidth, 100};
    TextView* view = Laid(
        Lesson().record(0x01, 0, "abcde").record(0x01, 0, "fghij").record(0x01, 0, "klmno").record(0x01, 0, "pqrst"), 12, pane);
    const int row1 = view->lines[1].start;
    TextView_Select(view, 3, row1 + 4);
    Clear();
    EXPECT_EQ(TextView_Paint(view, 1), 0);
    const std::vector<uint32_t> whole = Pixels();

    // The focus moved within the second row: that row is painted again, with
    // the selection's ground a pixel past it, exactly as a whole paint left
    // it, and no pixel above or below.
    TextView_Select(view, 3, row1 + 2);
    const SelectionBounds before = TextView_SelectionBounds(view);
    TextView_Select(view, 3, row1 + 4);
    const COLORREF marker = RGB(1, 2, 3);
    HBRUSH brush = CreateSolidBrush(marker);
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
    EXPECT_EQ(TextView_PaintSelectionChange(view, before, Colours_Paper()), 1);
    const std::vector<uint32_t> changed = Pixels();
    const int bandTop = pane.top + 12 - 1, bandBottom = pane.top + 24 + 1;
    int outside = 0, unlike = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = static_cast<size_t>(y * kWidth + x);
            if (y >= bandTop && y < bandBottom) unlike += changed[i] != whole[i];
            else outside += changed[i] != 0x010203;
        }
    }
    EXPECT_EQ(unlike, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(TextView_PaintSelectionChange(view, TextView_SelectionBounds(view), Colours_Paper()), 0) << "nothing changed";
    EXPECT_EQ(TextView_PaintSelectionChange(nullptr, before, Colours_Paper()), -1);

    // A selection on the first row leaves the row above the pane alone.
    TextView_Select(view, 2, 7);
    Clear();
    EXPECT_EQ(TextView_Paint(view, 1), 0);
    EXPECT_EQ(Row(pane.top - 1, 0, kWidth), std::string(kWidth, '.')) << "the selection's ground stays inside the pane";
    EXPECT_NE(Row(pane.top, 0, kWidth), std::string(kWidth, '.'));
}

}  // namespace
