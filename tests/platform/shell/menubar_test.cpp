// The shell's menu bar: built from menu bar data at the bottom of the
// screen, its buttons open their sub-menus above the bar, it hands the
// sub-menus out, and it never takes the activation from its window.
#include <string>

#include "scripted_screen.h"
#include "user/menu_internal.h"
#include "user/toolbar.h"

namespace {

using uitest::ScriptedScreen;

// Serialises each word low byte first; for example 0x1234 becomes 0x34, 0x12.
std::vector<uint8_t> Words(std::initializer_list<WORD> words)
{
    std::vector<uint8_t> b;
    for (WORD w : words) {
        b.push_back(static_cast<uint8_t>(w & 0xFF));
        b.push_back(static_cast<uint8_t>(w >> 8));
    }
    return b;
}

// Menu 980: pop-ups "&Go" (About 40004, Exit 40005) and "&Bottom"
// (1/2 Screen 412, None 401).
const std::vector<uint8_t>& Menu()
{
    // Built once on first use; the static vector keeps the registered pointer valid for every
    // test.
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b;
        auto add = [&b](std::initializer_list<WORD> w) {
            const auto more = Words(w);
            b.insert(b.end(), more.begin(), more.end());
        };
        // Number of pop-ups at the top level.
        add({2});
        // Each entry is flags, id, text length, the text's characters; a pop-up adds the count of
        // its items, here 2.
        add({MF_POPUP, 0, 3, u'&', u'G', u'o', 2});
        add({0, 40004, 2, u'A', u'b'});
        add({0, 40005, 2, u'E', u'x'});
        add({MF_POPUP, 0, 3, u'&', u'B', u'o', 2});
        add({0, 412, 3, u'1', u'/', u'2'});
        add({0, 401, 2, u'N', u'o'});
        return b;
    }();
    return bytes;
}

// Menu bar data 980: the two buttons, texts from strings 982 and 984.
const std::vector<uint8_t>& BarData()
{
    // The same words serve every test, so the pointer passed to the registry stays valid.
    static const std::vector<uint8_t> bytes =
        Words({980, 2, 0xFFFE, 40001, TBSTATE_ENABLED, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE, 982, 0, 0, 0xFFFE, 40003,
               TBSTATE_ENABLED, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE, 984, 0, 1});
    return bytes;
}

class MenuBars : public ScriptedScreen {
protected:
    void SetUp() override
    {
        ScriptedScreen::SetUp();
        static const char16_t go[] = u"Go", bottom[] = u"Bottom";
        Platform_RegisterResource(RT_MENU, 980, Menu().data(), Menu().size());
        Platform_RegisterResource(RT_RCDATA, 980, BarData().data(), BarData().size());
        // Sizes are in bytes and exclude the terminator: "Go" is 2 × 2 = 4 and "Bottom" 6 × 2 =
        // 12.
        Platform_RegisterResource(RT_STRING, 982, go, 4);
        Platform_RegisterResource(RT_STRING, 984, bottom, 12);
        main_ = makeMainWindow();
    }
    // Returns nullptr when SHCreateMenuBar refuses the structure; otherwise it drains the queue
    // and clears the record, so tests see only messages after creation.
    HWND create(DWORD size = sizeof(SHMENUBARINFO), UINT id = 980)
    {
        SHMENUBARINFO info{};
        info.cbSize = size;
        info.hwndParent = main_;
        info.dwFlags = SHCMBF_HIDESIPBUTTON;
        info.nToolBarId = id;
        info.hInstRes = Platform_ModuleInstance();
        if (!SHCreateMenuBar(&info)) return nullptr;
        drain();
        uitest::Seen().clear();
        return info.hwndMB;
    }
    // Looks the button up by command id, then moves its client rectangle to screen coordinates so
    // taps can use it.
    static RECT buttonRect(HWND bar, int command)
    {
        RECT r{};
        EXPECT_TRUE(SendMessageW(bar, TB_GETRECT, command, reinterpret_cast<LPARAM>(&r)));
        POINT p{r.left, r.top};
        ClientToScreen(bar, &p);
        OffsetRect(&r, p.x - r.left, p.y - r.top);
        return r;
    }
    // The open pop-up is the top-level window of this class, or null when none is showing.
    static HWND popup() { return findTopLevel(u"#PopupMenu"); }

    HWND main_ = nullptr;
};

TEST_F(MenuBars, TheBarLiesAtTheBottomWithItsButtonsAndSubMenus)
{
    // The bar accepts the handheld's structure size as well as the full sizeof.
    HWND bar = create(SHMENUBARINFO_HANDHELD_SIZE);
    ASSERT_NE(bar, nullptr) << "the handheld's structure size is accepted";
    RECT r;
    GetWindowRect(bar, &r);
    EXPECT_EQ(r.left, 0);
    // On the 240 × 320 screen a 26-pixel bar starts at 320 − 26 = 294.
    EXPECT_EQ(r.top, 320 - 26);
    EXPECT_EQ(r.right, 240);
    EXPECT_EQ(r.bottom, 320);
    EXPECT_TRUE(IsWindowVisible(bar));
    EXPECT_EQ(GetParent(bar), main_);

    const auto* b = platform::user::ButtonBar::Of(bar);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->items().size(), 2u);
    EXPECT_EQ(b->items()[0].text, u"Go");
    EXPECT_EQ(b->items()[1].text, u"Bottom");

    // The button's command goes in lParam; the reply is that button's sub-menu handle.
    HMENU go = reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, 40001));
    HMENU bottom = reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, 40003));
    ASSERT_NE(go, nullptr);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(GetMenuItemID(go, 0), 40004u);
    EXPECT_EQ(GetMenuItemID(bottom, 1), 401u);
    // 40002 lies between the two buttons' commands and belongs to neither, so zero comes back.
    EXPECT_EQ(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, 40002), 0) << "no such button";
    // The check marks the program sets through a sub-menu show when it opens.
    EXPECT_TRUE(CheckMenuRadioItem(bottom, 401, 434, 412, MF_BYCOMMAND));
}

TEST_F(MenuBars, EachButtonOpensItsSubMenuAboveTheBar)
{
    HWND bar = create();
    ASSERT_NE(bar, nullptr);
    HMENU go = reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, 40001));
    HMENU bottom = reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, 40003));
    // Each case taps a button and picks item 1 of its pop-up: Exit (40005) under Go, None (401)
    // under Bottom.
    for (auto [command, menu, choose] : {std::tuple{40001, go, 40005u}, std::tuple{40003, bottom, 401u}}) {
        SCOPED_TRACE(command);
        uitest::Seen().clear();
        // Structured bindings are copied into an init-capture because lambdas cannot capture them
        // directly before C++20.
        then([&, menu = menu] {
            ASSERT_NE(popup(), nullptr);
            EXPECT_EQ(platform::user::PopupMenuOf(popup()), menu);
            RECT r;
            GetWindowRect(popup(), &r);
            // The pop-up's bottom edge meets the bar's top at 294.
            EXPECT_EQ(r.bottom, 320 - 26) << "just above the bar";
            tap(platform::user::PopupItemRect(popup(), 1));
        });
        tap(buttonRect(bar, command));
        drain();
        const auto got = seen(WM_COMMAND, main_);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(LOWORD(got[0].wParam), choose);
        // Choosing an item sends one WM_COMMAND to the main window and closes the pop-up.
        EXPECT_EQ(popup(), nullptr);
    }
}

TEST_F(MenuBars, TheBarLeavesTheActivationAndTheKeysWithItsWindow)
{
    HWND bar = create();
    ASSERT_NE(bar, nullptr);
    // Showing the bar must not move the foreground away from the main window.
    CommandBar_Show(bar, TRUE);
    EXPECT_EQ(GetForegroundWindow(), main_);
    // Escape, queued to run once the pop-up is open, closes it without a choice.
    then([] { key(VK_ESCAPE); });
    tap(buttonRect(bar, 40001));
    drain();
    EXPECT_EQ(GetForegroundWindow(), main_);
    uitest::Seen().clear();
    // VK_NEXT reaching the main window shows the keys stayed with it after the pop-up closed.
    key(VK_NEXT);
    drain();
    EXPECT_EQ(seen(WM_KEYDOWN, main_).size(), 1u);
    EXPECT_TRUE(seen(WM_ACTIVATE).empty());
}

TEST_F(MenuBars, WhileItsWindowIsDisabledTheBarTakesNoTaps)
{
    HWND bar = create();
    ASSERT_NE(bar, nullptr);
    // Disabling the main window must also stop its bar from opening menus.
    EnableWindow(main_, FALSE);
    tap(buttonRect(bar, 40001));
    drain();
    EXPECT_EQ(popup(), nullptr) << "no menu opens behind a message box";
    EnableWindow(main_, TRUE);
    then([] { key(VK_ESCAPE); });
    tap(buttonRect(bar, 40001));
    drain();
    // An empty queue means the queued Escape step ran, which the test takes as the menu having
    // opened.
    EXPECT_TRUE(steps_.pending.empty()) << "enabled again, the menu opened and took the key";
}

TEST_F(MenuBars, TheBarTakesToolbarButtonsAfterItsOwn)
{
    HWND bar = create();
    ASSERT_NE(bar, nullptr);
    // Entry 0 goes to the menu; entry 1 to the first button added after it.
    static const WCHAR* tips[] = {nullptr, u"Previous Article"};
    SendMessageW(bar, TB_SETTOOLTIPS, 2, reinterpret_cast<LPARAM>(tips));
    // Zero is the index of the first image, the bar having none before.
    EXPECT_EQ(CommandBar_AddBitmap(bar, HINST_COMMCTRL, IDB_STD_SMALL_COLOR, 0, 16, 16), 0);
    // Image STD_FIND with command 110, added after the two menu buttons.
    static const TBBUTTON button = {STD_FIND, 110, TBSTATE_ENABLED, TBSTYLE_BUTTON, {0, 0}, 0, -1};
    SendMessageW(bar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button));
    const auto* b = platform::user::ButtonBar::Of(bar);
    // Index 2 is the added button, yet it gets tips[1] because both menu buttons share tips[0].
    EXPECT_EQ(b->tooltipOf(2), u"Previous Article") << "both menu buttons count as the one menu item";
    const RECT r = buttonRect(bar, 110);
    // The added button lies to the right of the last menu button.
    EXPECT_GE(r.left, buttonRect(bar, 40003).right);
    tap(r);
    drain();
    const auto got = seen(WM_COMMAND, main_);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(LOWORD(got[0].wParam), 110);
}

TEST_F(MenuBars, BadDataOrAStructureOfTheWrongSizeMakesNoBar)
{
    // Declares two buttons but holds the words for only one, so parsing runs out of data.
    static const std::vector<uint8_t> shortData = Words({980, 2, 0xFFFE, 40001, 4, 0x18, 982, 0, 0});
    // One button whose final word differs from BarData's, which the test treats as naming a
    // sub-menu that does not exist.
    static const std::vector<uint8_t> badSubMenu = Words({980, 1, 0xFFFE, 40001, 4, 0x18, 982, 0, 7});
    Platform_RegisterResource(RT_RCDATA, 990, shortData.data(), shortData.size());
    Platform_RegisterResource(RT_RCDATA, 991, badSubMenu.data(), badSubMenu.size());
    EXPECT_EQ(create(sizeof(SHMENUBARINFO), 990), nullptr);
    EXPECT_EQ(create(sizeof(SHMENUBARINFO), 991), nullptr);
    EXPECT_EQ(create(sizeof(SHMENUBARINFO), 992), nullptr) << "no such resource";
    // 28 is neither the full structure size nor the handheld one, so it is refused.
    EXPECT_EQ(create(28), nullptr);
    // Failed creations must not leave a MenuBar window behind.
    EXPECT_EQ(findTopLevel(u"MenuBar"), nullptr) << "nothing is left behind";
}

TEST_F(MenuBars, TheBarStaysAtTheBottomWhenTheScreenChangesSize)
{
    HWND bar = create();
    ASSERT_NE(bar, nullptr);
    // The screen turns to 320 × 240; the bar's top moves to 240 − 26 = 214 and it spans the new
    // width.
    screen_->resize(320, 240);
    drain();
    RECT r;
    GetWindowRect(bar, &r);
    EXPECT_EQ(r.top, 240 - 26);
    EXPECT_EQ(r.right, 320);
}

}  // namespace
