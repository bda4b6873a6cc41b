// Driving the tree list with keys: where each key takes the highlight, what
// Enter and Space ask for, which top row brings a record into view, and the
// highlight kept across a new layout.
#include <algorithm>

#include "chooser/tree_keys.h"
#include "tree_fixture.h"

namespace {

// In a box 60 wide the test face at 12 fits ten codes a row; level 1 is
// indented 13. Rows:
//    0 group 1, open         level 0
//    1   entry 3             level 1
//    2   group 2, closed     level 1
//    3     entry 5 (hidden)  level 2
//    4   entry 9             level 1
//    5   plain line 6        level 1
//    6 group 4, closed       level 0
//    7   entry 11 (hidden)   level 1
//  8-9 entry 13, two lines   level 0
//   10 entry 15              level 0
// Nine rows are visible; a box 48 high shows four of them.
Index KeyIndex()
{
    Index index;
    index.record(Group(1), ShownOpen, 0, "aa")
        .record(Entry(3), Shown, 1, "bb")
        .record(Group(2), Shown, 1, "cc")
        .record(Entry(5), Hidden, 2, "dd")
        .record(Entry(9), Shown, 1, "ff")
        .record(6, Shown, 1, "pp")
        .record(Group(4), Shown, 0, "gg")
        .record(Entry(11), Hidden, 1, "hh")
        .record(Entry(13), Shown, 0, "abcd efgh ijkl")
        .record(Entry(15), Shown, 0, "zz");
    return index;
}
const RECT kKeyBox{0, 0, 60, 48};

using TreeKeys = TreeFixture;

TEST_F(TreeKeys, TheFixtureIsLaidOutAsDescribed)
{
    TreeList* list = MakeList(KeyIndex(), kKeyBox);
    ASSERT_EQ(list->rowCount, 11);
    EXPECT_EQ(VisibleBits(list), "11101110111");
    EXPECT_EQ(RowText(list, 8), "efgh ijkl");
    EXPECT_EQ(RowText(list, 9), "abcd");
    EXPECT_EQ(list->maxTopRow, 5);
    EXPECT_EQ(list->highlight, TreeNoHighlight);
}

TEST_F(TreeKeys, EachKeyMovesTheHighlightOrSaysWhatToDo)
{
    struct Case {
        int highlight;  // the row highlighted before the key
        int topRow;
        int key;
        TreeKeyAction action;
        int row;
        int lesson;
    };
    const Case cases[] = {
        // Up and Down step over visible records, not hidden rows or the
        // further lines of a wrapped title, and stop at the ends.
        {0, 0, VK_DOWN, TreeKeyMove, 1, 0},
        {2, 0, VK_DOWN, TreeKeyMove, 4, 0},
        {6, 0, VK_DOWN, TreeKeyMove, 8, 0},
        {8, 0, VK_DOWN, TreeKeyMove, 10, 0},
        {10, 0, VK_DOWN, TreeKeyMove, 10, 0},
        {10, 0, VK_UP, TreeKeyMove, 8, 0},
        {4, 0, VK_UP, TreeKeyMove, 2, 0},
        {0, 0, VK_UP, TreeKeyMove, 0, 0},
        // Home and End go to the first and the last visible record.
        {5, 0, VK_HOME, TreeKeyMove, 0, 0},
        {0, 0, VK_END, TreeKeyMove, 10, 0},
        // A page is the four rows shown less one; a page landing on a later
        // line of a record takes its first line.
        {0, 0, VK_NEXT, TreeKeyMove, 4, 0},
        {5, 0, VK_NEXT, TreeKeyMove, 8, 0},
        {6, 0, VK_NEXT, TreeKeyMove, 10, 0},
        {10, 0, VK_NEXT, TreeKeyMove, 10, 0},
        {10, 0, VK_PRIOR, TreeKeyMove, 6, 0},
        {1, 0, VK_PRIOR, TreeKeyMove, 0, 0},
        // Without a highlight the movement keys start at the first record
        // drawn.
        {TreeNoHighlight, 0, VK_DOWN, TreeKeyMove, 0, 0},
        {TreeNoHighlight, 2, VK_UP, TreeKeyMove, 2, 0},
        {TreeNoHighlight, 5, VK_NEXT, TreeKeyMove, 6, 0},
        {TreeNoHighlight, 2, VK_END, TreeKeyMove, 10, 0},
        {TreeNoHighlight, 0, VK_RETURN, TreeKeyIgnored, TreeNoHighlight, 0},
        // Enter chooses an entry (from any line), opens or closes a group
        // and runs a plain line's open/close walk as a tap does.
        {1, 0, VK_RETURN, TreeKeyChoose, 1, 3},
        {8, 0, VK_RETURN, TreeKeyChoose, 8, 13},
        {0, 0, VK_RETURN, TreeKeyToggle, 0, 0},
        {5, 0, VK_RETURN, TreeKeyToggle, 5, 0},
        // Space opens or closes groups only.
        {6, 0, VK_SPACE, TreeKeyToggle, 6, 0},
        {1, 0, VK_SPACE, TreeKeyIgnored, TreeNoHighlight, 0},
        {5, 0, VK_SPACE, TreeKeyIgnored, TreeNoHighlight, 0},
        // A highlight hidden under a closed group acts from the record
        // above it.
        {3, 0, VK_DOWN, TreeKeyMove, 4, 0},
        {3, 0, VK_RETURN, TreeKeyToggle, 2, 0},
        // Other keys are not the list's.
        {4, 0, VK_LEFT, TreeKeyIgnored, TreeNoHighlight, 0},
        {4, 0, 'A', TreeKeyIgnored, TreeNoHighlight, 0},
    };
    TreeList* list = MakeList(KeyIndex(), kKeyBox);
    for (const Case& c : cases) {
        SCOPED_TRACE("highlight " + std::to_string(c.highlight) + " top " + std::to_string(c.topRow) + " key " +
                     std::to_string(c.key));
        list->highlight = c.highlight;
        list->topRow = static_cast<uint16_t>(c.topRow);
        TreeList_Paint(list);
        ASSERT_EQ(list->rowsShown, 4);
        const TreeKeyResult r = TreeList_KeyResult(list, c.key);
        EXPECT_EQ(r.action, c.action);
        EXPECT_EQ(r.row, c.row);
        EXPECT_EQ(r.lesson, c.lesson);
    }
}

TEST_F(TreeKeys, NothingToActOnIgnoresEveryKey)
{
    Index hidden;
    hidden.record(Entry(1), Hidden, 0, "aa");
    TreeList* none = MakeList(hidden, kKeyBox);
    TreeList* empty = TreeList_Create(dc_, &kKeyBox, nullptr, 10);
    lists_.push_back(empty);
    for (const TreeList* list :
         {static_cast<const TreeList*>(nullptr), static_cast<const TreeList*>(none), static_cast<const TreeList*>(empty)})
        for (int key : {VK_DOWN, VK_HOME, VK_END, VK_RETURN, VK_SPACE})
            EXPECT_EQ(TreeList_KeyResult(list, key).action, TreeKeyIgnored) << "key " << key;
    EXPECT_FALSE(TreeList_Highlight(empty, 0));
}

TEST_F(TreeKeys, TheLessonsRowIsTheFirstEntryWithItsNumber)
{
    Index index = KeyIndex();
    index.record(Entry(3), Shown, 0, "again");
    TreeList* list = MakeList(index, kKeyBox);
    struct Case {
        uint16_t lesson;
        int32_t row;
    };
    // Hidden entries are found too (the reveal shows them); a group's
    // number is not a lesson; a plain line's number is, as for the reveal.
    for (const Case& c : {Case{3, 1}, Case{5, 3}, Case{13, 8}, Case{6, 5}, Case{2, TreeNoHighlight}, Case{0, TreeNoHighlight},
                          Case{99, TreeNoHighlight}})
        EXPECT_EQ(TreeList_FindLesson(list, c.lesson), c.row) << "lesson " << c.lesson;
}

TEST_F(TreeKeys, AHighlightedRecordIsScrolledIntoViewWithTheLeastMovement)
{
    struct Case {
        int topRow;
        int row;
        int expected;
    };
    // Visible rows in order: 0 1 2 4 5 6 8 9 10; four fit.
    const Case cases[] = {
        {0, 4, 0},   // already shown
        {2, 5, 2},   // already shown at the bottom
        {0, 6, 2},   // below: it becomes the last shown row
        {0, 8, 4},   // both lines of the wrapped record come into view
        {0, 10, 5},  // the last record: the largest top row
        {5, 0, 0},   // above: it becomes the first shown row
        {5, 2, 2},   // above, from the bottom
        {3, 8, 4},   // partly shown: scrolled until its last line is
    };
    TreeList* list = MakeList(KeyIndex(), kKeyBox);
    for (const Case& c : cases) {
        SCOPED_TRACE("top " + std::to_string(c.topRow) + " row " + std::to_string(c.row));
        list->topRow = static_cast<uint16_t>(c.topRow);
        EXPECT_EQ(TreeList_TopRowShowing(list, c.row), c.expected);
        TreeList_Highlight(list, c.row);
        EXPECT_EQ(list->highlight, c.row);
        EXPECT_EQ(list->topRow, c.expected);
        // The paint draws every line of it.
        TreeList_Paint(list);
        std::vector<int32_t> drawn;
        for (int32_t i = TreeList_StartRow(list, list->topRow); static_cast<int>(drawn.size()) < list->rowsShown; ++i)
            if (list->rows[i].flags & RowVisible) drawn.push_back(i);
        for (int32_t line = c.row; line <= TreeList_RecordEnd(list, c.row); ++line)
            EXPECT_NE(std::find(drawn.begin(), drawn.end(), line), drawn.end()) << "line " << line;
    }
    // Highlighting the same record where it is shown changes nothing;
    // another record shown at the same top row is a change.
    ASSERT_EQ(list->topRow, 4);
    EXPECT_FALSE(TreeList_Highlight(list, 8));
    EXPECT_TRUE(TreeList_Highlight(list, 6));
    EXPECT_EQ(list->topRow, 4);

    // A record taller than the box gets its first line at the top.
    TreeList* short_ = MakeList(KeyIndex(), RECT{0, 0, 60, 12});
    EXPECT_EQ(TreeList_TopRowShowing(short_, 8), 6);
}

TEST_F(TreeKeys, ANewLayoutKeepsTheHighlightOnItsRecord)
{
    TreeList* list = MakeList(KeyIndex(), kKeyBox);
    list->highlight = 10;
    // At 240 wide the title of entry 13 takes one row: entry 15 moves up.
    TreeList_Resize(list, 240, 48);
    ASSERT_EQ(list->rowCount, 10);
    EXPECT_EQ(list->highlight, 9);
    EXPECT_EQ(RowText(list, 9), "zz");
    TreeList_Resize(list, 60, 48);
    EXPECT_EQ(list->highlight, 10);
    list->highlight = 8;
    TreeList_Resize(list, 240, 48);
    EXPECT_EQ(list->highlight, 8);

    // A new index starts without a highlight.
    TreeList_SetIndex(list, KeyIndex().make());
    EXPECT_EQ(list->highlight, TreeNoHighlight);
}

}  // namespace
