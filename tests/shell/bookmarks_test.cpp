// Storing and changing the bookmark list.
#include <cstring>

#include "chooser/bookmarks.h"
#include "platform/runtime.h"
#include "registry_fixture.h"
#include "state/app_state.h"

namespace {

// Tests load, edit and save the bookmark list kept in appState, with the registry value
// "Bookmarks" written through the fixture's Put and read back through Get. Each test starts from a
// zeroed appState and frees the list in TearDown, so no list carries over into the next test. A
// case loads with Bookmarks_Init, sets appState.Lesson before Add, Remove or Toggle, then writes
// back with Bookmarks_Save and compares the stored bytes. Message box answers are queued before
// Toggle, and the fixture log records each box shown.
class Bookmarks : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        // Zeroing clears the bookmark pointer and count, along with every other field, so each
        // case starts from the same state whatever an earlier test left behind.
        std::memset(&appState, 0, sizeof appState);
    }
    void TearDown() override
    {
        Bookmarks_Free();
        RegistryFixture::TearDown();
    }
    static std::vector<uint16_t> List()
    {
        std::vector<uint16_t> out;
        // The walk stops at the first 0 entry and gives an empty list when the pointer is null, so
        // a stored 0 always ends the list.
        for (const uint16_t* p = appState.bookmarks; p && *p; ++p) out.push_back(*p);
        return out;
    }
    static std::vector<uint8_t> Stored()
    {
        std::vector<uint8_t> d;
        Get(u"Bookmarks", d);
        return d;
    }
};

TEST_F(Bookmarks, StoredValuesLoadWithinTheirSize)
{
    struct Case {
        std::vector<uint8_t> stored;
        std::vector<uint16_t> expected;
    };
    // Worked cases: {3,0,5} is 3 bytes, 3 / 2 = 1 number, minus 1 for the end gives no entries.
    // {3,0,0,0,9,0,0,0} stops at the first 0, so the 9 after it is dropped.
    for (const Case& c : {Case{{3, 0, 5, 0, 0, 0}, {3, 5}}, Case{{0, 0}, {}}, Case{{}, {}},
                          Case{{3, 0, 5, 0}, {3}} /* no 0 entry: the last number is taken as the end */,
                          Case{{3, 0, 5}, {}} /* count = 3 / 2 - 1 */, Case{{7}, {}}, Case{{3, 0, 0, 0, 9, 0, 0, 0}, {3}}}) {
        Put(u"Bookmarks", REG_BINARY, c.stored.data(), static_cast<DWORD>(c.stored.size()));
        Bookmarks_Init();
        EXPECT_EQ(List(), c.expected) << "stored " << c.stored.size() << " bytes";
        EXPECT_EQ(appState.bookmarkCount, c.expected.size());
        // Freeing between cases makes each Init load from scratch and not add to the previous
        // case's list.
        Bookmarks_Free();
    }
}

// The count is 16-bit: a stored list of up to 65535 entries comes back
// exactly; a longer one keeps its first 65535 entries and is written back
// with them and its 0, so nothing below the limit is lost and the value
// stays well formed.
TEST_F(Bookmarks, LongStoredListsWriteBackTheirFirst65535EntriesAndTheZero)
{
    struct Case {
        uint32_t entries;
        bool terminated;
        uint32_t kept;
    };
    const Case cases[] = {
        {65534, true, 65534},  {65535, true, 65535}, {65535, false, 65534}, {65536, true, 65535},
        {65536, false, 65535}, {65537, true, 65535}, {70000, true, 65535},  {70000, false, 65535},
    };
    // Values run from 1 to 36 and never reach 0, so no entry ends the list early.
    auto lesson = [](uint32_t i) { return static_cast<uint16_t>(i % 36 + 1); };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.entries) + (c.terminated ? " entries and 0" : " entries"));
        std::vector<uint8_t> stored;
        for (uint32_t i = 0; i < c.entries; ++i) stored.insert(stored.end(), {static_cast<uint8_t>(lesson(i)), 0});
        if (c.terminated) stored.insert(stored.end(), {0, 0});
        Put(u"Bookmarks", REG_BINARY, stored.data(), static_cast<DWORD>(stored.size()));
        Bookmarks_Init();
        EXPECT_EQ(appState.bookmarkCount, c.kept);
        EXPECT_EQ(List().size(), c.kept);
        Bookmarks_Save();
        // The expected value is the first kept entries, two bytes each, then a 0 entry. With 65535
        // entries and no 0, the last number is taken as the end, so 65534 are kept.
        std::vector<uint8_t> expected(stored.begin(), stored.begin() + 2 * c.kept);
        expected.insert(expected.end(), {0, 0});
        EXPECT_TRUE(Stored() == expected) << "written back " << Stored().size() << " bytes, expected " << expected.size();
        Bookmarks_Free();
    }

    // A full list takes no more (as when memory runs out), and still gives
    // up a bookmark that is removed.
    std::vector<uint8_t> full;
    for (uint32_t i = 0; i < 65535; ++i) full.insert(full.end(), {static_cast<uint8_t>(lesson(i)), 0});
    full.insert(full.end(), {0, 0});
    Put(u"Bookmarks", REG_BINARY, full.data(), static_cast<DWORD>(full.size()));
    Bookmarks_Init();
    // Lesson 37 lies outside the 1 to 36 in the list, so Contains returning 0 shows that the add
    // was refused.
    appState.Lesson = 37;
    Bookmarks_Add();
    EXPECT_EQ(appState.bookmarkCount, 65535);
    EXPECT_EQ(Bookmarks_Contains(), 0);
    appState.Lesson = 1;
    Bookmarks_Remove();
    // Lesson 1 sits at i = 0, 36, …, 65520 among 65535 entries, which is 65520 / 36 + 1 = 1821
    // entries.
    EXPECT_EQ(appState.bookmarkCount, 65535 - 1821) << "every entry of lesson 1 goes";
    Bookmarks_Save();
    EXPECT_EQ(Stored().size(), 2u * (65535 - 1821 + 1));
    EXPECT_EQ(Stored()[Stored().size() - 2], 0);
}

TEST_F(Bookmarks, AddRemoveAndSave)
{
    Bookmarks_Init();
    EXPECT_EQ(appState.bookmarks, nullptr);
    appState.Lesson = 5;
    Bookmarks_Add();
    Bookmarks_Add();
    appState.Lesson = 3;
    Bookmarks_Add();
    EXPECT_EQ(List(), (std::vector<uint16_t>{5, 3})) << "once each, in the order added";
    Bookmarks_Save();
    EXPECT_EQ(Stored(), (std::vector<uint8_t>{5, 0, 3, 0, 0, 0}));
    Bookmarks_Remove();
    appState.Lesson = 5;
    EXPECT_EQ(Bookmarks_Contains(), 1);
    Bookmarks_Remove();
    EXPECT_EQ(Bookmarks_Contains(), 0);
    EXPECT_EQ(appState.bookmarkCount, 0);
    Bookmarks_Save();
    EXPECT_EQ(Stored(), (std::vector<uint8_t>{0, 0}));
    Bookmarks_Free();
    Bookmarks_Save();
    EXPECT_EQ(Stored(), (std::vector<uint8_t>{0, 0})) << "no list at all is stored as an empty one";
}

TEST_F(Bookmarks, ToggleAsksBeforeRemoving)
{
    Bookmarks_Init();
    appState.Lesson = 7;
    // Toggle takes whether the lesson is already bookmarked; when it is not, the lesson is added
    // without a box.
    Bookmarks_Toggle(Bookmarks_Contains());
    EXPECT_EQ(List(), (std::vector<uint16_t>{7}));

    Platform_QueueMessageBoxAnswer(IDYES);
    Bookmarks_Toggle(Bookmarks_Contains());
    EXPECT_TRUE(List().empty()) << "Yes removes it";
    Bookmarks_Toggle(Bookmarks_Contains());
    EXPECT_EQ(List(), (std::vector<uint16_t>{7}));

    Platform_QueueMessageBoxAnswer(IDNO);
    Bookmarks_Toggle(Bookmarks_Contains());
    EXPECT_EQ(List(), (std::vector<uint16_t>{7})) << "No keeps it";
    // The last log entry holds the box text, its title and the answer queued for it.
    EXPECT_EQ(log_.back(), "messagebox \"Remove Bookmark?\\n\\nCancel - Don't ask again\" \"Bookmark\" -> 7");

    Platform_QueueMessageBoxAnswer(IDCANCEL);
    Bookmarks_Toggle(Bookmarks_Contains());
    EXPECT_TRUE(List().empty()) << "Cancel removes it";

    // After Cancel chose not to be asked again, a log that does not grow shows no further box
    // appeared.
    const size_t boxes = log_.size();
    Bookmarks_Toggle(Bookmarks_Contains());
    Bookmarks_Toggle(Bookmarks_Contains());
    EXPECT_TRUE(List().empty()) << "and later removals do not ask";
    EXPECT_EQ(log_.size(), boxes);
}

}  // namespace
