// Opening and closing groups, revealing the current lesson, and the
// snapshot that carries the open state across a new layout.
#include "tree_fixture.h"

namespace {

// Rows (one per record, titles short enough never to wrap):
//   0 group 1, open          level 0
//   1   entry 3              level 1
//   2   group 2, open flag   level 1
//   3     entry 5  (hidden)  level 2
//   4     entry 7  (hidden)  level 2
//   5   entry 9              level 1
//   6 group 4, closed        level 0
//   7   entry 11 (hidden)    level 1
Index SampleIndex()
{
    Index index;
    index.record(Group(1), ShownOpen, 0, "aa")
        .record(Entry(3), Shown, 1, "bb")
        .record(Group(2), ShownOpen, 1, "cc")
        .record(Entry(5), Hidden, 2, "dd")
        .record(Entry(7), Hidden, 2, "ee")
        .record(Entry(9), Shown, 1, "ff")
        .record(Group(4), Shown, 0, "gg")
        .record(Entry(11), Hidden, 1, "hh");
    return index;
}

std::string OpenBits(const TreeList* list)
{
    std::string s;
    for (int i = 0; i < list->rowCount; ++i) s += (list->rows[i].flags & RowOpen) ? 'o' : '-';
    return s;
}

using TreeState = TreeFixture;

TEST_F(TreeState, ClosingHidesEveryDeeperRowOpeningShowsOneLevel)
{
    TreeList* list = MakeList(SampleIndex());
    ASSERT_EQ(VisibleBits(list), "11100110");
    EXPECT_EQ(TreeList_Toggle(list, &list->rows[0]), -1);
    EXPECT_EQ(VisibleBits(list), "10000010");
    EXPECT_EQ(list->visibleRows, 2);
    EXPECT_EQ(OpenBits(list), "--o-----") << "inner groups keep their open flag";

    EXPECT_EQ(TreeList_Toggle(list, &list->rows[0]), -1);
    EXPECT_EQ(VisibleBits(list), "11100110") << "only the direct children come back";
    EXPECT_EQ(OpenBits(list), "o-o-----");

    // The inner group is drawn open over hidden rows: the first tap closes
    // it (its icon only), the second opens it.
    EXPECT_EQ(TreeList_Toggle(list, &list->rows[2]), -2);
    EXPECT_EQ(VisibleBits(list), "11100110");
    EXPECT_EQ(TreeList_Toggle(list, &list->rows[2]), -2);
    EXPECT_EQ(VisibleBits(list), "11111110");
    EXPECT_EQ(list->visibleRows, 7);

    // Closing the outer group hides the grandchildren too.
    TreeList_Toggle(list, &list->rows[0]);
    EXPECT_EQ(VisibleBits(list), "10000010");
}

TEST_F(TreeState, TogglingRecomputesTheLargestTopRow)
{
    // Room for three rows of 12.
    TreeList* list = MakeList(SampleIndex(), RECT{0, 0, 240, 36});
    EXPECT_EQ(list->maxTopRow, 2);
    TreeList_Toggle(list, &list->rows[6]);
    EXPECT_EQ(list->maxTopRow, 3);
    TreeList_Toggle(list, &list->rows[0]);
    EXPECT_EQ(list->maxTopRow, 0);
}

TEST_F(TreeState, AWrappedGroupTitleKeepsItsLinesWhenClosed)
{
    // In a box 60 wide the group's title takes two rows; its child one.
    Index index;
    index.record(Group(1), ShownOpen, 0, "abcd efgh ijkl").record(Entry(3), Shown, 1, "bb").record(Entry(5), Shown, 0, "cc");
    TreeList* list = MakeList(index, RECT{0, 0, 60, 200});
    ASSERT_EQ(list->rowCount, 4);
    ASSERT_EQ(VisibleBits(list), "1111");
    for (int line : {0, 1}) {
        SCOPED_TRACE("tapped line " + std::to_string(line));
        EXPECT_EQ(TreeList_Toggle(list, &list->rows[line]), -1);
        EXPECT_EQ(VisibleBits(list), "1101");
        EXPECT_EQ(OpenBits(list), "----") << "every line of the title shows the same icon";
        EXPECT_EQ(TreeList_Toggle(list, &list->rows[line]), -1);
        EXPECT_EQ(VisibleBits(list), "1111");
        EXPECT_EQ(OpenBits(list), "oo--");
    }
}

TEST_F(TreeState, RevealShowsTheLessonTheNextRecordAndClosedAncestors)
{
    TreeList* list = MakeList(SampleIndex());
    TreeList_Toggle(list, &list->rows[0]);  // everything under group 1 hidden
    ASSERT_EQ(VisibleBits(list), "10000010");
    ASSERT_EQ(OpenBits(list), "--o-----");

    TreeList_Reveal(list, 5);
    EXPECT_EQ(VisibleBits(list), "10111010") << "entry 5, the record after it and its parent group";
    EXPECT_EQ(OpenBits(list), "--------") << "the group made visible is shown closed";
    EXPECT_EQ(list->visibleRows, 5);
    EXPECT_EQ(list->topRow, 0);

    // Lesson 0, a lesson without an entry, an entry already visible: no change.
    for (uint16_t lesson : {0, 2, 13, 5, 7}) {
        TreeList_Reveal(list, lesson);
        EXPECT_EQ(VisibleBits(list), "10111010") << "lesson " << lesson;
    }
    TreeList_Reveal(list, 11);
    EXPECT_EQ(VisibleBits(list), "10111011");
}

// A group that the reveal makes visible is shown closed, also when it is
// stored open (0x41) and hidden, and it stays closed when the list is laid
// out again with a snapshot, as the chooser does at once when it goes full
// screen: the first tap then opens it and never hides the lesson.
TEST_F(TreeState, AGroupTheRevealShowsStaysClosedThroughANewLayout)
{
    constexpr uint8_t HiddenOpen = 0x41;
    struct Case {
        uint16_t lesson;
        std::string visible;  // after the reveal and after the new layout
        std::string open;
    };
    // Rows:
    //   0 group 1, open            level 0
    //   1   group 2, closed        level 1
    //   2     group 3 (0x41)       level 2
    //   3       entry 5 (hidden)   level 3
    //   4       entry 7 (hidden)   level 3
    //   5       entry 9 (hidden)   level 3
    //   6     group 4 (0x42)       level 2
    //   7       entry 11 (hidden)  level 3
    //   8 entry 13                 level 0
    const Case cases[] = {
        {5, "111110001", "o-----o--"},   // group 3 shown closed; entry 9 stays hidden
        {7, "111011001", "o-----o--"},   // the next record is entry 9
        {11, "110000111", "o-o------"},  // group 4, stored open in style 2, shown closed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("lesson " + std::to_string(c.lesson));
        Index index;
        index.record(Group(1), ShownOpen, 0, "aa")
            .record(Group(2), Shown, 1, "bb")
            .record(Group(3), HiddenOpen, 2, "cc")
            .record(Entry(5), Hidden, 3, "dd")
            .record(Entry(7), Hidden, 3, "ee")
            .record(Entry(9), Hidden, 3, "ff")
            .record(Group(4), 0x42, 2, "gg")
            .record(Entry(11), Hidden, 3, "hh")
            .record(Entry(13), Shown, 0, "ii");
        TreeList* list = MakeList(index);
        TreeList_Reveal(list, c.lesson);
        EXPECT_EQ(VisibleBits(list), c.visible);
        EXPECT_EQ(OpenBits(list), c.open);

        // The chooser's resize: snapshot, a new layout, the snapshot back.
        TreeSnapshot* snapshot = TreeList_SaveState(list);
        ASSERT_EQ(TreeList_Resize(list, 200, 300), 0);
        TreeList_RestoreState(list, snapshot);
        std::free(snapshot);
        EXPECT_EQ(VisibleBits(list), c.visible) << "after a new layout";
        EXPECT_EQ(OpenBits(list), c.open) << "after a new layout";
    }

    // The first tap on the revealed group opens it and shows its children.
    TreeList* list = MakeList(Index()
                                  .record(Group(1), ShownOpen, 0, "aa")
                                  .record(Group(3), HiddenOpen, 1, "cc")
                                  .record(Entry(5), Hidden, 2, "dd")
                                  .record(Entry(7), Hidden, 2, "ee")
                                  .record(Entry(9), Hidden, 2, "ff"));
    TreeList_Reveal(list, 5);
    TreeSnapshot* snapshot = TreeList_SaveState(list);
    TreeList_Resize(list, 200, 300);
    TreeList_RestoreState(list, snapshot);
    std::free(snapshot);
    EXPECT_EQ(TreeList_Toggle(list, &list->rows[1]), -3);
    EXPECT_EQ(VisibleBits(list), "11111");
    EXPECT_EQ(OpenBits(list), "oo---");
}

TEST_F(TreeState, ASnapshotCarriesTheOpenStateAcrossANewLayout)
{
    TreeList* list = MakeList(SampleIndex());
    TreeList_Toggle(list, &list->rows[6]);  // the user opens group 4
    TreeList_Toggle(list, &list->rows[0]);  // and closes group 1, stored open
    ASSERT_EQ(VisibleBits(list), "10000011");

    TreeSnapshot* snapshot = TreeList_SaveState(list);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot[0].key, Group(1));
    EXPECT_EQ(snapshot[0].open, 0);
    EXPECT_EQ(snapshot[1].key, Group(4));
    EXPECT_EQ(snapshot[1].open, RowOpen);
    EXPECT_EQ(snapshot[2].key, Entry(11));
    EXPECT_EQ(snapshot[3].key, 0);

    EXPECT_EQ(TreeList_Resize(list, 200, 100), 0);
    EXPECT_EQ(VisibleBits(list), "11100110") << "the new layout starts from the stored flags";
    EXPECT_EQ(TreeList_RestoreState(list, snapshot), 0);
    std::free(snapshot);
    // Restoring only adds: group 1, stored open, comes back open.
    EXPECT_EQ(VisibleBits(list), "11100111");
    EXPECT_EQ(OpenBits(list), "o-o---o-");
    EXPECT_EQ(list->visibleRows, 6);

    EXPECT_EQ(TreeList_RestoreState(list, nullptr), -1);
    EXPECT_EQ(TreeList_SaveState(nullptr), nullptr);
}

TEST_F(TreeState, RestoringStopsAtTheFirstKeyItCannotFind)
{
    TreeList* list = MakeList(SampleIndex());
    // Keys out of table order: once a key is not found after the position,
    // the later pairs find nothing either.
    const TreeSnapshot snapshot[] = {{Group(4), RowOpen}, {Entry(5), 0}, {Entry(11), 0}, {0, 0}};
    TreeList_RestoreState(list, snapshot);
    EXPECT_EQ(VisibleBits(list), "11100110") << "entry 11 comes after a key that was not found";
    EXPECT_EQ(OpenBits(list), "o-o---o-");
}

}  // namespace
