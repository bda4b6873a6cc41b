// The bookmark group put in front of the index, joining indexes, and the
// sizes a long stored bookmark list reaches.
#include <algorithm>

#include "chooser/bookmarks.h"
#include "tree_fixture.h"

namespace {

class BookmarkGroup : public TreeFixture {
protected:
    void TearDown() override
    {
        std::free(appState.bookmarks);
        TreeFixture::TearDown();
    }
    // The bookmark array as it is held in memory: the lessons, then a 0.
    static void SetBookmarks(const std::vector<uint16_t>& lessons)
    {
        std::free(appState.bookmarks);
        appState.bookmarks = static_cast<uint16_t*>(std::malloc((lessons.size() + 1) * 2));
        std::copy(lessons.begin(), lessons.end(), appState.bookmarks);
        appState.bookmarks[lessons.size()] = 0;
        appState.bookmarkCount = static_cast<uint16_t>(lessons.size());
    }
    static std::vector<uint8_t> Bytes(const IndexText* index)
    {
        return std::vector<uint8_t>(index, index + IndexText_RecordsSize(index) + IndexEndSize);
    }
};

Index BookIndex()
{
    Index index;
    index.record(Group(1), ShownOpen, 0, "gate")
        .record(Entry(3), Hidden, 1, "three")
        .record(Entry(5), Shown, 1, "five")
        .record(Group(9), Shown, 1, "nine");  // a group, not an entry, for lesson 9
    return index;
}

TEST_F(BookmarkGroup, EntriesFollowTheOrderOfAddingAndSkipLessonsWithoutARecord)
{
    SetBookmarks({5, 9, 4, 3});
    IndexText* book = BookIndex().make();
    IndexText* group = Bookmarks_BuildGroup(book);
    std::free(book);
    ASSERT_NE(group, nullptr);
    Index want;
    want.record(0x8877, 0xC1, 1, "jiyu").record(Entry(5), 0x81, 2, "five").record(Entry(3), 0x81, 2, "three");
    std::vector<uint8_t> expected = want.bytes();
    expected.insert(expected.end(), 5, 0);
    EXPECT_EQ(Bytes(group), expected);
    std::free(group);
    EXPECT_EQ(appState.bookmarkCount, 4) << "the list itself is not changed";
}

TEST_F(BookmarkGroup, WithoutAnIndexTheGroupIsItsHeaderAlone)
{
    SetBookmarks({5});
    IndexText* merged = Bookmarks_MergeIndex(nullptr);
    ASSERT_NE(merged, nullptr);
    const std::vector<uint8_t> header = {0x77, 0x88, 0xC1, 1, 'j', 'i', 'y', 'u', 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(merged), header);
    std::free(merged);
}

TEST_F(BookmarkGroup, MergingPutsTheOpenGroupOnTopOfTheIndex)
{
    SetBookmarks({3});
    TreeList* list = MakeList(Index{});
    ASSERT_EQ(TreeList_SetIndex(list, Bookmarks_MergeIndex(BookIndex().make())), 0);
    ASSERT_EQ(list->rowCount, 6);
    EXPECT_EQ(RowText(list, 0), "jiyu");
    EXPECT_EQ(list->rows[0].key, 0x8877);
    EXPECT_EQ(list->rows[0].flags, 0xC1);
    EXPECT_EQ(TreeList_Indent(list, &list->rows[0]), 13);
    EXPECT_EQ(RowText(list, 1), "three");
    EXPECT_EQ(TreeList_Indent(list, &list->rows[1]), 26);
    EXPECT_EQ(VisibleBits(list), "111011") << "the book's own entry 3 stays as stored";
    EXPECT_EQ(RowText(list, 2), "gate");

    // The reveal finds the bookmark entry first, already visible.
    TreeList_Reveal(list, 3);
    EXPECT_EQ(VisibleBits(list), "111011");

    // With no bookmarks the index is handed back as it is.
    SetBookmarks({});
    IndexText* index = BookIndex().make();
    EXPECT_EQ(Bookmarks_MergeIndex(index), index);
    std::free(index);
    std::free(appState.bookmarks);
    appState.bookmarks = nullptr;
    appState.bookmarkCount = 3;
    index = BookIndex().make();
    EXPECT_EQ(Bookmarks_MergeIndex(index), index);
    std::free(index);
}

TEST_F(BookmarkGroup, ConcatenationJoinsRecordsAndTakesBothBlocks)
{
    Index a, b;
    a.record(Entry(1), Shown, 0, "one");
    b.record(Entry(2), Shown, 0, "two").record(Entry(3), Shown, 0, "three");
    IndexText* joined = IndexText_Concat(a.make(), b.make());
    Index both;
    both.record(Entry(1), Shown, 0, "one").record(Entry(2), Shown, 0, "two").record(Entry(3), Shown, 0, "three");
    std::vector<uint8_t> expected = both.bytes();
    expected.insert(expected.end(), 5, 0);
    EXPECT_EQ(Bytes(joined), expected);
    std::free(joined);

    IndexText* only = a.make();
    EXPECT_EQ(IndexText_Concat(only, nullptr), only);
    EXPECT_EQ(IndexText_Concat(nullptr, only), only);
    std::free(only);
    EXPECT_EQ(IndexText_Concat(nullptr, nullptr), nullptr);
}

// 30 000 stored bookmarks of one lesson whose title takes three rows: the
// group alone is about 3 megabytes and the rows pass the 16-bit limit.
// Every byte written and drawn lies inside its block (the sanitizer build
// checks it), rows far past the first 65535 bytes show their own text, and
// the list stops at 65535 rows.
TEST_F(BookmarkGroup, AVeryLongStoredListStaysInsideItsBlocks)
{
    std::string title;
    for (int word = 0; title.size() < 100; ++word) title += std::string(title.empty() ? "" : " ") + "abcdefgh";
    Index index;
    index.record(Group(1), ShownOpen, 0, "gate").record(Entry(3), Shown, 1, title);
    SetBookmarks(std::vector<uint16_t>(30000, 3));

    IndexText* merged = Bookmarks_MergeIndex(index.make());
    ASSERT_NE(merged, nullptr);
    const size_t entrySize = title.size() + 5;
    EXPECT_EQ(IndexText_RecordsSize(merged), 9 + 30000 * entrySize + index.bytes().size());

    TreeList* list = MakeList(Index{});
    ASSERT_EQ(TreeList_SetIndex(list, merged), 0);
    EXPECT_EQ(list->rowCount, 65535);
    EXPECT_EQ(list->rows[65535].flags, 0);
    // Each entry's rows together hold its title's words; the rows of the
    // last entries start far beyond 65535 bytes.
    const int perEntry = 3;
    ASSERT_EQ(list->rows[1].key, Entry(3));
    ASSERT_EQ(list->rows[1 + perEntry].key, Entry(3));
    ASSERT_NE(list->rows[1].textOffset, list->rows[1 + perEntry].textOffset);
    const int last = 1 + (65534 / perEntry - 1) * perEntry;
    ASSERT_GT(list->rows[last].textOffset, 0xFFFFu);
    for (int row : {1, last}) {
        std::string joined;
        for (int i = perEntry - 1; i >= 0; --i) joined += (joined.empty() ? "" : " ") + RowText(list, row + i);
        EXPECT_EQ(joined, title) << "row " << row;
    }
    list->topRow = static_cast<uint16_t>(list->maxTopRow);
    EXPECT_EQ(TreeList_Paint(list), 0);
}

}  // namespace
