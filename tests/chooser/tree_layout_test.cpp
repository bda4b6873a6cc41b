// The tree list's layout: titles cut into rows from their end, indents,
// refusals, the growing row table, style fonts and the largest top row.
#include "tree_fixture.h"

namespace {

using TreeLayout = TreeFixture;

struct RowWant {
    std::string text;
    int x;
    int textWidth;
};

struct WrapCase {
    const char* name;
    int boxWidth;
    uint8_t level;
    std::string title;
    std::vector<RowWant> rows;
};

// Test face 12: every code 6 pixels wide. A box 60 wide holds 10 codes.
TEST_F(TreeLayout, TitlesWrapFromTheirEndIntoRightAlignedRows)
{
    const WrapCase cases[] = {
        {"fits whole", 60, 0, "abc de", {{"abc de", 24, 36}}},
        {"cut at the last space that fits", 60, 0, "abcd efgh ijkl", {{"efgh ijkl", 6, 54}, {"abcd", 36, 24}}},
        {"a word wider than the room is cut at the bytes that fit",
         60,
         0,
         "abcdefghijklmn",
         {{"efghijklmn", 0, 60}, {"abcd", 36, 24}}},
        {"level 1 indents 13 pixels", 80, 1, "abcd efgh", {{"abcd efgh", 80 - 13 - 54, 54}}},
        {"an indent as wide as the box counts as 0", 60, 5, "abcd efgh", {{"abcd efgh", 6, 54}}},
        // Not one code fits: each takes a row of its own, as wide as the room.
        {"a box narrower than one code", 5, 0, "abc", {{"c", 0, 5}, {"b", 0, 5}, {"a", 0, 5}}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        Index index;
        index.record(Entry(1), Shown, c.level, c.title);
        TreeList* list = MakeList(index, RECT{0, 0, c.boxWidth, 200});
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->rowCount, c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const TreeRow& row = list->rows[i];
            EXPECT_EQ(RowText(list, static_cast<int>(i)), c.rows[i].text) << "row " << i;
            EXPECT_EQ(row.x, c.rows[i].x) << "row " << i;
            EXPECT_EQ(row.textWidth, c.rows[i].textWidth) << "row " << i;
            EXPECT_EQ(row.rowHeight, 12);
            EXPECT_EQ(row.key, Entry(1));
            EXPECT_EQ(row.flags, Shown);
            EXPECT_EQ(TreeList_Indent(list, &row), c.level * 13 >= c.boxWidth ? 0 : c.level * 13);
        }
        EXPECT_EQ(list->rows[c.rows.size()].flags, 0) << "the zero row ends the table";
        EXPECT_EQ(list->visibleRows, c.rows.size());
    }
}

TEST_F(TreeLayout, SpacesInsideAWrappedTitleStayWithTheRowBeforeThem)
{
    // "abcd   efgh" in 60: the end "efgh" plus spaces fit 10 codes, the cut
    // falls inside "abcd", so the row ends at the last space (keeping the
    // spaces before it); the next row starts after the remaining spaces.
    Index index;
    index.record(Entry(1), Shown, 0, "abcd   efgh");
    TreeList* list = MakeList(index, RECT{0, 0, 60, 200});
    ASSERT_EQ(list->rowCount, 2);
    EXPECT_EQ(RowText(list, 0), "  efgh");
    EXPECT_EQ(RowText(list, 1), "abcd");
}

TEST_F(TreeLayout, EmptyTitlesAndEmptyIndexes)
{
    Index emptyFirst;
    emptyFirst.record(Entry(1), Shown, 0, "").record(Entry(2), Shown, 0, "ab");
    TreeList* refused = MakeList(emptyFirst);
    EXPECT_EQ(TreeList_SetIndex(refused, emptyFirst.make()), TreeRefused);
    EXPECT_EQ(refused->index, nullptr) << "a refused index is released";
    EXPECT_EQ(refused->rowCount, 0);
    EXPECT_EQ(refused->visibleRows, 0);
    EXPECT_EQ(refused->rows[0].flags, 0);

    Index emptyLater;
    emptyLater.record(Entry(1), Shown, 0, "ab").record(Entry(2), Shown, 0, "").record(Entry(3), Shown, 0, "cd");
    TreeList* list = MakeList(emptyLater);
    ASSERT_EQ(list->rowCount, 2);
    EXPECT_EQ(list->rows[0].key, Entry(1));
    EXPECT_EQ(list->rows[1].key, Entry(3));

    TreeList* none = MakeList(Index{});
    EXPECT_EQ(TreeList_SetIndex(none, nullptr), 2);
    EXPECT_EQ(TreeList_SetIndex(nullptr, nullptr), -1);
}

TEST_F(TreeLayout, TheRowTableGrowsBy128AndStaysTerminated)
{
    Index index;
    for (int i = 1; i <= 300; ++i) index.record(Entry(static_cast<uint16_t>(i)), i % 2 ? Shown : Hidden, 0, "ab");
    TreeList* list = MakeList(index, RECT{0, 0, 240, 320}, 12, 100);
    ASSERT_EQ(list->rowCount, 300);
    EXPECT_EQ(list->rowCapacity, 100 + 128 + 128);
    EXPECT_EQ(list->visibleRows, 150);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(list->rows[i].key, Entry(static_cast<uint16_t>(i + 1))) << i;
    const TreeRow zero{};
    EXPECT_EQ(std::memcmp(&list->rows[300], &zero, sizeof zero), 0);

    // Without a table the layout makes one of 128 rows.
    TreeList* fresh = MakeList(index, RECT{0, 0, 240, 320}, 12, 0);
    EXPECT_EQ(fresh->rowCapacity, 128 + 128 + 128);
    EXPECT_EQ(fresh->rowCount, 300);
}

TEST_F(TreeLayout, StyleFontsSetRowHeightsAndKeepTheContextsFont)
{
    struct Case {
        int size;
        uint8_t style;
        int height;
    };
    const Case cases[] = {
        {16, 0x01, 16},
        {16, 0x04, 20},
        {16, 0x02, 12},
        {16, 0x06, 20},  // large wins over small
        {16, 0x0C, 20},
        {16, 0x11, 16},
        {0, 0x01, 12},
        {0, 0x04, 20},
        {0, 0x02, 14},
        {18, 0x02, 13},  // 18 x 6 / 8 truncates
        // Any stored size: scaled without overflow and brought to 1 to 1000
        // pixels, as the reading panes take it (StyleFontHeight).
        {INT32_MAX, 0x04, 1000},
        {INT32_MAX, 0x02, 1000},
        {INT32_MAX, 0x01, 1000},
        {429496730, 0x04, 1000},
        {400000000, 0x02, 1000},
        {INT32_MIN, 0x04, 1000},
        {INT32_MIN, 0x02, 1000},
        {-INT32_MAX, 0x04, 1000},
        {800, 0x04, 1000},
        {1, 0x02, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + " style " + std::to_string(c.style));
        Index index;
        index.record(Entry(1), Shown, 0, "ab").record(Entry(2), static_cast<uint8_t>(0x80 | c.style), 0, "ab");
        HGDIOBJ before = CurrentFont();
        TreeList* list = MakeList(index, RECT{0, 0, 240, 320}, c.size);
        // At the largest sizes each letter takes a row of its own.
        ASSERT_GE(list->rowCount, 2);
        const TreeRow& last = list->rows[list->rowCount - 1];
        ASSERT_EQ(last.key, Entry(2));
        EXPECT_EQ(last.rowHeight, c.height);
        EXPECT_EQ(CurrentFont(), before) << "the layout selects the context's font back";
    }
}

TEST_F(TreeLayout, OneFontPerStyleAndTheHeadingColour)
{
    TreeList* list = MakeList(Index{});
    HFONT before = TreeList_SelectStyle(list, 0x01);
    HGDIOBJ plain = CurrentFont();
    TreeList_SelectStyle(list, 0x81);  // only bits 0-4 choose the font
    EXPECT_EQ(CurrentFont(), plain);
    TreeList_SelectStyle(list, 0x11);
    EXPECT_NE(CurrentFont(), plain) << "bit 0x10 is part of the cache key";
    int entries = 0;
    for (StyleFont* e = list->fontCache; e; e = e->next) ++entries;
    EXPECT_EQ(entries, 2);

    SetTextColor(dc_, RGB(1, 2, 3));
    TreeList_SelectStyle(list, 0x0C);
    EXPECT_EQ(GetTextColor(dc_), RGB(1, 2, 3)) << "no colour without the request";
    TreeList_SelectStyle(list, 0x0C | TreeWithColour);
    EXPECT_EQ(GetTextColor(dc_), static_cast<COLORREF>(0xFF0000));
    TreeList_SelectStyle(list, 0x08 | TreeWithColour);
    EXPECT_EQ(GetTextColor(dc_), 0u);
    SelectObject(dc_, before);
}

TEST_F(TreeLayout, LargestTopRowShowsTheLastVisibleRowWhole)
{
    struct Case {
        const char* name;
        int height;
        std::vector<uint8_t> flags;  // one record per entry, 12 pixels each
        int maxTopRow;
    };
    const std::vector<uint8_t> five(5, Shown);
    const Case cases[] = {
        {"all fit", 60, five, 0},
        {"one too many", 59, five, 1},
        {"room for two", 24, five, 3},
        {"hidden rows take no room", 24, {Shown, Hidden, Shown, Hidden, Shown}, 1},
        // A hidden row taller than what is left stops the count too.
        {"nothing fits", 5, five, 5},
        {"a negative height", -1, five, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Index index;
        for (size_t i = 0; i < c.flags.size(); ++i) index.record(Entry(static_cast<uint16_t>(i + 1)), c.flags[i], 0, "ab");
        TreeList* list = MakeList(index, RECT{0, 0, 240, c.height});
        EXPECT_EQ(list->maxTopRow, c.maxTopRow);
    }
    Index hidden;
    hidden.record(Entry(1), Hidden, 0, "ab");
    TreeList* list = MakeList(hidden);
    list->maxTopRow = 7;
    EXPECT_EQ(TreeList_UpdateMaxTopRow(list), -1);
    EXPECT_EQ(list->maxTopRow, 7) << "left as it was";
}

}  // namespace
