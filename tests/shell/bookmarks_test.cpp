// Storing and changing the bookmark list.
#include <cstring>

#include "chooser/bookmarks.h"
#include "platform/runtime.h"
#include "registry_fixture.h"
#include "shell/app_state.h"

namespace {

class Bookmarks : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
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
    for (const Case& c : {Case{{3, 0, 5, 0, 0, 0}, {3, 5}}, Case{{0, 0}, {}}, Case{{}, {}},
                          Case{{3, 0, 5, 0}, {3}} /* no 0 entry: the last number is taken as the end */,
                          Case{{3, 0, 5}, {}} /* count = 3 / 2 - 1 */, Case{{7}, {}}, Case{{3, 0, 0, 0, 9, 0, 0, 0}, {3}}}) {
        Put(u"Bookmarks", REG_BINARY, c.stored.data(), static_cast<DWORD>(c.stored.size()));
        Bookmarks_Init();
        EXPECT_EQ(List(), c.expected) << "stored " << c.stored.size() << " bytes";
        EXPECT_EQ(appState.bookmarkCount, c.expected.size());
        Bookmarks_Free();
    }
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
    EXPECT_EQ(log_.back(), "messagebox \"Remove Bookmark?\\n\\nCancel - Don't ask again\" \"Bookmark\" -> 7");

    Platform_QueueMessageBoxAnswer(IDCANCEL);
    Bookmarks_Toggle(Bookmarks_Contains());
    EXPECT_TRUE(List().empty()) << "Cancel removes it";

    const size_t boxes = log_.size();
    Bookmarks_Toggle(Bookmarks_Contains());
    Bookmarks_Toggle(Bookmarks_Contains());
    EXPECT_TRUE(List().empty()) << "and later removals do not ask";
    EXPECT_EQ(log_.size(), boxes);
}

}  // namespace
