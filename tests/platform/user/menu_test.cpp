// Menu objects: check and radio marks read back through the item
// information, enabling, lookups by command through pop-ups, and menus
// loaded from templates, damaged ones included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/runtime.h"

namespace {

// Exercises the menu calls on small menus built in code or loaded from byte templates, reading
// results back through GetMenuItemInfoW. StateOf and TypeOf look one item up by command and record
// a failed expectation when the lookup fails, so a zero they return comes with a visible failure.
// MakeBarWithSplits gives each item test the same bar: one pop-up with six split commands, a
// separator and command 122 at position 7. Template lays out the words that LoadMenuW reads, and
// the item tests destroy their bar, which takes its pop-up with it.
UINT StateOf(HMENU menu, UINT command, UINT size = sizeof(MENUITEMINFOW))
{
    MENUITEMINFOW info{};
    info.cbSize = size;
    info.fMask = MIIM_STATE;
    EXPECT_TRUE(GetMenuItemInfoW(menu, command, FALSE, &info));
    return info.fState;
}

// The same lookup as StateOf but with MIIM_TYPE, so fType carries the separator and radio-check
// types; no text buffer is set and only fType is read.
UINT TypeOf(HMENU menu, UINT command)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_TYPE;
    EXPECT_TRUE(GetMenuItemInfoW(menu, command, FALSE, &info));
    return info.fType;
}

// A bar menu with one pop-up holding the split commands in the order the
// reader's Bottom menu lists them.
HMENU MakeBarWithSplits(HMENU* popupOut = nullptr)
{
    HMENU bar = CreateMenu();
    HMENU popup = CreatePopupMenu();
    // The commands are out of numeric order, with 401 last, so positions 0 to 5 hold 414, 413,
    // 412, 423, 434 and 401.
    for (UINT id : {414u, 413u, 412u, 423u, 434u, 401u}) AppendMenuW(popup, MF_STRING, id, u"split");
    AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
    // With the separator at position 6, Re&verse lands at position 7, which the by-position calls
    // below rely on.
    AppendMenuW(popup, MF_STRING, 122, u"Re&verse");
    // For MF_POPUP the pop-up's handle is passed in the id argument.
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"&Bottom");
    if (popupOut) *popupOut = popup;
    return bar;
}

TEST(MenuItems, CheckMarksAreFoundThroughPopupsAndReadBackAtEitherStructureSize)
{
    HMENU bar = MakeBarWithSplits();
    // CheckMenuItem returns the mark the item had before, so the first call on a fresh item gives
    // MF_UNCHECKED; 122 sits in the pop-up, so MF_BYCOMMAND searches through it from the bar.
    EXPECT_EQ(CheckMenuItem(bar, 122, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_TRUE(StateOf(bar, 122) & MFS_CHECKED);
    EXPECT_TRUE(StateOf(bar, 122, MENUITEMINFOW_HANDHELD_SIZE) & MFS_CHECKED) << "the handheld's size is accepted";
    EXPECT_EQ(CheckMenuItem(bar, 122, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_FALSE(StateOf(bar, 122) & MFS_CHECKED);
    EXPECT_EQ(CheckMenuItem(bar, 999, MF_BYCOMMAND | MF_CHECKED), 0xFFFFFFFFu) << "no such command";

    MENUITEMINFOW info{};
    // 12 is neither sizeof(MENUITEMINFOW) nor MENUITEMINFOW_HANDHELD_SIZE, so the call must fail.
    info.cbSize = 12;
    info.fMask = MIIM_STATE;
    EXPECT_FALSE(GetMenuItemInfoW(bar, 122, FALSE, &info)) << "any other size is refused";

    // By position, only the menu itself is searched.
    HMENU popup = GetSubMenu(bar, 0);
    // Position 7 of the pop-up is 122, so the next line reads the mark back through the bar by
    // command.
    EXPECT_EQ(CheckMenuItem(popup, 7, MF_BYPOSITION | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_TRUE(StateOf(bar, 122) & MFS_CHECKED);
    // The bar holds a single item at position 0, so position 7 is out of range there and the
    // sentinel comes back.
    EXPECT_EQ(CheckMenuItem(bar, 7, MF_BYPOSITION | MF_CHECKED), 0xFFFFFFFFu);
    DestroyMenu(bar);
}

TEST(MenuItems, TheRadioMarkMovesWithinItsGroupWhateverOrderTheItemsAreIn)
{
    HMENU bar = MakeBarWithSplits();
    // The group runs from 401 to 434 by command although 401 is listed last.
    ASSERT_TRUE(CheckMenuRadioItem(bar, 401, 434, 412, MF_BYCOMMAND));
    // Only 412 may carry the mark, and the radio call also gives it the radio-check type.
    for (UINT id : {414u, 413u, 412u, 423u, 434u, 401u}) {
        SCOPED_TRACE(id);
        EXPECT_EQ((StateOf(bar, id) & MFS_CHECKED) != 0, id == 412);
        EXPECT_EQ((TypeOf(bar, id) & MFT_RADIOCHECK) != 0, id == 412);
    }
    // Moving the mark to 413 must clear it from 412.
    ASSERT_TRUE(CheckMenuRadioItem(bar, 401, 434, 413, MF_BYCOMMAND));
    EXPECT_FALSE(StateOf(bar, 412) & MFS_CHECKED);
    EXPECT_TRUE(StateOf(bar, 413) & MFS_CHECKED);

    // 122 is marked first so the refused calls can be shown to leave marks outside the group
    // alone.
    CheckMenuItem(bar, 122, MF_BYCOMMAND | MF_CHECKED);
    EXPECT_FALSE(CheckMenuRadioItem(bar, 401, 434, 415, MF_BYCOMMAND)) << "a code with no item";
    EXPECT_FALSE(CheckMenuRadioItem(bar, 401, 434, 122, MF_BYCOMMAND)) << "an item outside the group";
    EXPECT_TRUE(StateOf(bar, 413) & MFS_CHECKED) << "a refused call changes nothing";
    EXPECT_TRUE(StateOf(bar, 122) & MFS_CHECKED) << "items outside the group keep their marks";

    HMENU popup = GetSubMenu(bar, 0);
    // By position the group is 0 to 5 of the pop-up, and position 5 holds 401, so the mark moves
    // from 413 to 401.
    ASSERT_TRUE(CheckMenuRadioItem(popup, 0, 5, 5, MF_BYPOSITION));
    EXPECT_TRUE(StateOf(bar, 401) & MFS_CHECKED);
    EXPECT_FALSE(StateOf(bar, 413) & MFS_CHECKED);
    // Position 6 is the separator, outside the range 0 to 5, so the call is refused.
    EXPECT_FALSE(CheckMenuRadioItem(popup, 0, 5, 6, MF_BYPOSITION));
    DestroyMenu(bar);
}

TEST(MenuItems, EnablingReturnsThePreviousStateAndShowsInTheItemState)
{
    HMENU bar = MakeBarWithSplits();
    // 123 is in no menu, so the sentinel comes back instead of a previous state.
    EXPECT_EQ(EnableMenuItem(bar, 123, MF_BYCOMMAND | MF_GRAYED), 0xFFFFFFFFu);
    EXPECT_EQ(EnableMenuItem(bar, 122, MF_BYCOMMAND | MF_GRAYED), static_cast<DWORD>(MF_ENABLED));
    EXPECT_EQ(StateOf(bar, 122) & MFS_GRAYED, static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(bar, 122, MF_BYCOMMAND | MF_ENABLED), static_cast<DWORD>(MF_GRAYED));
    EXPECT_EQ(StateOf(bar, 122) & MFS_GRAYED, 0u);
    DestroyMenu(bar);
}

TEST(MenuItems, ItemInformationGivesTextIdAndSubMenuAndTakesChanges)
{
    HMENU popup = nullptr;
    HMENU bar = MakeBarWithSplits(&popup);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_SUBMENU | MIIM_TYPE | MIIM_ID;
    // Four characters hold three plus the terminator, so "&Bottom" is cut to "&Bo" while cch
    // reports the full length, 7.
    WCHAR text[4];
    info.dwTypeData = text;
    info.cch = 4;
    // TRUE means by position: item 0 of the bar is the pop-up itself.
    ASSERT_TRUE(GetMenuItemInfoW(bar, 0, TRUE, &info));
    EXPECT_EQ(info.hSubMenu, popup);
    EXPECT_EQ(std::u16string(text), u"&Bo") << "the text is cut to the buffer";
    EXPECT_EQ(info.cch, 7u) << "and its length is given";

    info = MENUITEMINFOW{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE | MIIM_ID;
    info.fState = MFS_CHECKED;
    info.wID = 150;
    // Addressed by its old command 122, the item takes the new state and id 150 in one call.
    ASSERT_TRUE(SetMenuItemInfoW(bar, 122, FALSE, &info));
    EXPECT_EQ(GetMenuItemID(popup, 7), 150u);
    EXPECT_TRUE(StateOf(bar, 150) & MFS_CHECKED);
    EXPECT_EQ(GetMenuItemID(bar, 0), 0xFFFFFFFFu) << "a pop-up item has no command";
    // Still eight items: six splits, the separator and the changed item.
    EXPECT_EQ(GetMenuItemCount(popup), 8);

    // By command, 150 is found inside the pop-up and 151 goes in at its position 7, pushing 150 to
    // position 8.
    EXPECT_TRUE(InsertMenuW(bar, 150, MF_BYCOMMAND | MF_STRING, 151, u"before"));
    EXPECT_EQ(GetMenuItemID(popup, 7), 151u) << "inserted before the item, in the pop-up holding it";
    EXPECT_TRUE(DeleteMenu(bar, 151, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemID(popup, 7), 150u);

    // Destroying the bar destroys its pop-ups: their handles stop working.
    EXPECT_TRUE(DestroyMenu(bar));
    // A dead handle reads back as a count of -1, and destroying it again fails.
    EXPECT_EQ(GetMenuItemCount(popup), -1);
    EXPECT_FALSE(DestroyMenu(popup));
}

// Writes a menu template: see LoadMenuW.
class Template {
public:
    // In the tests below a count is written before the top-level items and again right after each
    // MF_POPUP item, giving how many items follow in that list.
    Template& count(WORD n) { return word(n); }
    Template& item(WORD flags, WORD id, const std::u16string& text)
    {
        // An item is its flags, its id, a character count, then that many UTF-16 units with no
        // terminator; an empty text, as for the separator, leaves three words.
        word(flags).word(id).word(static_cast<WORD>(text.size()));
        for (char16_t c : text) word(c);
        return *this;
    }
    Template& word(WORD w)
    {
        // Low byte first, so each word is stored little-endian.
        bytes_.push_back(static_cast<uint8_t>(w & 0xFF));
        bytes_.push_back(static_cast<uint8_t>(w >> 8));
        return *this;
    }
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

TEST(MenuTemplates, LoadBuildsPopupsWithTheirItems)
{
    // Static, so the buffer handed to Platform_RegisterResource stays alive after the test
    // returns.
    static Template t;
    t.count(2)
        .item(MF_POPUP, 0, u"&Go")
        .count(3)
        .item(MF_STRING, 40004, u"&About")
        .item(MF_SEPARATOR, 0, u"")
        .item(MF_CHECKED | MF_GRAYED, 122, u"F&ont\bCtrl+F")
        .item(MF_POPUP, 0, u"&Bottom")
        .count(1)
        .item(MF_STRING, 412, u"1/&2 Screen");
    // Registered as RT_MENU 950, the id LoadMenuW asks for below through the module instance.
    Platform_RegisterResource(RT_MENU, 950, t.bytes().data(), t.bytes().size());

    HMENU menu = LoadMenuW(Platform_ModuleInstance(), MAKEINTRESOURCEW(950));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    HMENU go = GetSubMenu(menu, 0);
    ASSERT_EQ(GetMenuItemCount(go), 3);
    EXPECT_EQ(GetMenuItemID(go, 0), 40004u);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_TYPE | MIIM_STATE;
    WCHAR text[32];
    info.dwTypeData = text;
    info.cch = 32;
    ASSERT_TRUE(GetMenuItemInfoW(go, 1, TRUE, &info));
    EXPECT_TRUE(info.fType & MFT_SEPARATOR);
    info.cch = 32;
    ASSERT_TRUE(GetMenuItemInfoW(go, 2, TRUE, &info));
    EXPECT_EQ(std::u16string(text), u"F&ont\bCtrl+F");
    // The state comes from the template's flags: MF_CHECKED and MF_GRAYED both read back.
    EXPECT_EQ(info.fState, static_cast<UINT>(MFS_CHECKED | MF_GRAYED));
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 1), 0), 412u);
    DestroyMenu(menu);
}

TEST(MenuTemplates, DamagedTemplatesLoadNothing)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each case breaks one rule: two items promised and none given; a text count of 9 with one
    // unit present; flags 0x10 (MF_POPUP) with no child list after it; a flags word of 0x4000;
    // half a word left at the end.
    static std::vector<Case> cases = {
        {"empty", {}},
        {"count without items", {2, 0}},
        {"text longer than the data", {1, 0, 0, 0, 5, 0, 9, 0, 'a', 0}},
        {"a pop-up without its items", {1, 0, 0x10, 0, 0, 0, 1, 0, 'a', 0}},
        {"an unknown flag", {1, 0, 0x00, 0x40, 1, 0, 0, 0}},
        {"an odd byte", {1, 0, 0, 0, 1}},
    };
    // Each case gets its own id from 960 up, so no registration is reused.
    WORD id = 960;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Platform_RegisterResource(RT_MENU, id, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(LoadMenuW(Platform_ModuleInstance(), MAKEINTRESOURCEW(id)), nullptr);
        ++id;
    }
    EXPECT_EQ(LoadMenuW(Platform_ModuleInstance(), MAKEINTRESOURCEW(999)), nullptr) << "no such resource";
}

}  // namespace
