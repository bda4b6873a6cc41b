// The command bar: its menu's pop-ups opened from the bar and moved
// between, toolbar buttons sending commands, tooltips while the pen rests
// on a button or the pointer hovers, images, and the close box.
#include <string>

#include "scripted_screen.h"
#include "user/menu_internal.h"
#include "user/toolbar.h"

namespace {

using uitest::ScriptedScreen;

// Entries are flags, id, text length and characters; each pop-up is followed by its item count.
const std::vector<uint8_t>& MenuTemplate()
{
    // Two pop-ups: "&Go" with About (40004) and Exit (40005), "&Bottom"
    // with 1/2 Screen (412).
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b;
        auto word = [&b](WORD w) {
            b.push_back(static_cast<uint8_t>(w & 0xFF));
            b.push_back(static_cast<uint8_t>(w >> 8));
        };
        auto item = [&](WORD flags, WORD id, std::u16string text) {
            word(flags);
            word(id);
            word(static_cast<WORD>(text.size()));
            for (char16_t c : text) word(c);
        };
        word(2);
        item(MF_POPUP, 0, u"&Go");
        word(2);
        item(MF_STRING, 40004, u"&About");
        // The length word counts every character, the backspace and shortcut text included.
        item(MF_STRING, 40005, u"E&xit\bCtrl+Q");
        item(MF_POPUP, 0, u"&Bottom");
        word(1);
        item(MF_STRING, 412, u"1/&2 Screen");
        return b;
    }();
    return bytes;
}

// Two 16 x 16 images: solid red and solid blue, each with a light grey
// border that the bar leaves out.
const std::vector<uint8_t>& TwoImages()
{
    static const std::vector<uint8_t> bytes = [] {
        // Two little-endian words give the strip's width and height: 32 × 16, both images side by
        // side.
        std::vector<uint8_t> b = {32, 0, 16, 0};
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                // x % 16 folds both images onto one 16-pixel frame, so each gets its own one-pixel
                // border.
                const bool border = x % 16 == 0 || x % 16 == 15 || y == 0 || y == 15;
                const uint32_t p = border ? 0xC0C0C0 : (x < 16 ? 0xFF0000 : 0x0000FF);
                // Each pixel is written as four bytes, low byte first.
                for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(p >> (8 * k)));
            }
        return b;
    }();
    return bytes;
}

class CommandBars : public ScriptedScreen {
protected:
    void SetUp() override
    {
        ScriptedScreen::SetUp();
        Platform_RegisterResource(RT_MENU, 970, MenuTemplate().data(), MenuTemplate().size());
        Platform_RegisterResource(RT_BITMAP, 971, TwoImages().data(), TwoImages().size());
        main_ = makeMainWindow();
        // The bar is created for the main window with id 1.
        bar_ = CommandBar_Create(Platform_ModuleInstance(), main_, 1);
        ASSERT_NE(bar_, nullptr);
        // Inserted at index 0, the menu's two pop-ups become buttons 0 and 1.
        ASSERT_TRUE(CommandBar_InsertMenubar(bar_, Platform_ModuleInstance(), 970, 0));
        // Entry 0 goes to the menu; "Red" and "Blue" go to buttons 2 and 3.
        static const WCHAR* tips[] = {nullptr, u"Red", u"Blue"};
        SendMessageW(bar_, TB_SETTOOLTIPS, 3, reinterpret_cast<LPARAM>(tips));
        // Two images from resource 971; zero is the index of the first one added.
        EXPECT_EQ(CommandBar_AddBitmap(bar_, Platform_ModuleInstance(), 971, 2, 16, 16), 0);
        // Images 0 and 1 become commands 110 and 109, at button indices 2 and 3.
        static const TBBUTTON buttons[] = {
            {0, 110, TBSTATE_ENABLED, TBSTYLE_BUTTON, {0, 0}, 0, -1},
            {1, 109, TBSTATE_ENABLED, TBSTYLE_BUTTON, {0, 0}, 0, -1},
        };
        SendMessageW(bar_, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(buttons));
        CommandBar_Show(bar_, TRUE);
        drain();
        uitest::Seen().clear();
    }
    // Works by button index, unlike buttonRect in the menu bar tests, which works by command.
    RECT itemRect(int index)
    {
        RECT r{};
        EXPECT_TRUE(SendMessageW(bar_, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r)));
        POINT p{r.left, r.top};
        ClientToScreen(bar_, &p);
        OffsetRect(&r, p.x - r.left, p.y - r.top);
        return r;
    }
    static HWND popup() { return findTopLevel(u"#PopupMenu"); }
    std::vector<UINT> commands() const
    {
        std::vector<UINT> out;
        for (const MSG& m : seen(WM_COMMAND, main_)) out.push_back(LOWORD(m.wParam));
        return out;
    }

    HWND main_ = nullptr;
    HWND bar_ = nullptr;
};

TEST_F(CommandBars, LiesAlongTheTopAndHandsOutItsMenu)
{
    EXPECT_EQ(CommandBar_Height(bar_), 26);
    RECT r;
    GetWindowRect(bar_, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 240);
    EXPECT_TRUE(CommandBar_IsVisible(bar_));
    HMENU menu = CommandBar_GetMenu(bar_, 0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 0), 0), 40004u);
    EXPECT_EQ(CommandBar_GetMenu(bar_, 1), menu) << "both pop-ups come from the one menu";
    EXPECT_EQ(CommandBar_GetMenu(bar_, 2), nullptr) << "a toolbar button";
    // Four buttons: the two menu pop-ups and the two image buttons.
    EXPECT_EQ(SendMessageW(bar_, TB_BUTTONCOUNT, 0, 0), 4);
    // Checking an item through the bar's menu reaches the pop-up the bar opens.
    CheckMenuItem(menu, 412, MF_BYCOMMAND | MF_CHECKED);
    // CheckMenuItem returns the previous state, so MF_CHECKED shows the sub-menu and the bar's
    // menu share the item.
    EXPECT_EQ(CheckMenuItem(GetSubMenu(menu, 1), 412, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
}

TEST_F(CommandBars, ATapOnAMenuButtonOpensItsPopupBelowTheBar)
{
    HMENU menu = CommandBar_GetMenu(bar_, 0);
    then([&] {
        ASSERT_NE(popup(), nullptr);
        // Button 1 opens the second pop-up, Bottom.
        EXPECT_EQ(platform::user::PopupMenuOf(popup()), GetSubMenu(menu, 1));
        RECT r;
        GetWindowRect(popup(), &r);
        // A bar at the top opens its pop-ups downward, from its bottom edge at 26.
        EXPECT_EQ(r.top, 26);
        EXPECT_EQ(r.left, itemRect(1).left);
        // Item 0 of Bottom is 412, the one command the test expects.
        tap(platform::user::PopupItemRect(popup(), 0));
    });
    tap(itemRect(1));
    drain();
    EXPECT_EQ(commands(), std::vector<UINT>{412});
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(CommandBars, TheKeysAndTapsMoveBetweenPopupsAndATapOnTheSameButtonCloses)
{
    HMENU menu = CommandBar_GetMenu(bar_, 0);
    std::vector<HMENU> shown;
    // Records which sub-menu is open at each step.
    auto record = [&] { shown.push_back(platform::user::PopupMenuOf(popup())); };
    then([&] {
        record();
        key(VK_RIGHT);
    });
    then([&] {
        record();
        key(VK_RIGHT);
    });
    then([&] {
        record();
        tap(itemRect(1));
    });
    then([&] {
        record();
        tap(itemRect(0));
    });
    then([&] {
        record();
        key(VK_LEFT);
    });
    then([&] {
        record();
        tap(itemRect(1));
    });
    tap(itemRect(0));
    drain();
    HMENU go = GetSubMenu(menu, 0), bottom = GetSubMenu(menu, 1);
    // The tap on button 0 opens Go; Right moves to Bottom and then wraps to Go; taps on 1 and 0
    // switch; Left wraps back to Bottom; the last tap on button 1, already open, closes it.
    EXPECT_EQ(shown, (std::vector<HMENU>{go, bottom, go, bottom, go, bottom}));
    EXPECT_EQ(popup(), nullptr) << "the last tap on the open button closed it";
    EXPECT_TRUE(steps_.pending.empty());
    EXPECT_TRUE(commands().empty());
}

TEST_F(CommandBars, AButtonSendsItsCommandWhenThePenIsLiftedOverIt)
{
    // Index 3 is the Blue button, command 109.
    tap(itemRect(3));
    drain();
    const auto got = seen(WM_COMMAND, main_);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(LOWORD(got[0].wParam), 109);
    // lParam carries the bar's handle.
    EXPECT_EQ(got[0].lParam, reinterpret_cast<LPARAM>(bar_));
    // Slid off before lifting: nothing.
    const RECT r = itemRect(2);
    // Moving the pen off the button before lifting cancels the command.
    input()->penDown(r.left + 4, r.top + 4);
    input()->penMove(r.left + 4, 100);
    input()->penUp(r.left + 4, 100);
    drain();
    EXPECT_EQ(seen(WM_COMMAND, main_).size(), 1u);
}

TEST_F(CommandBars, ButtonStatesFollowTheToolbarMessagesAndTheirStyle)
{
    // Two menu buttons come first, so command 109 is at index 3.
    EXPECT_EQ(SendMessageW(bar_, TB_COMMANDTOINDEX, 109, 0), 3);
    EXPECT_TRUE(SendMessageW(bar_, TB_ENABLEBUTTON, 109, FALSE));
    EXPECT_FALSE(SendMessageW(bar_, TB_ISBUTTONENABLED, 109, 0));
    tap(itemRect(3));
    drain();
    EXPECT_TRUE(commands().empty()) << "a disabled button sends nothing";
    // An unknown command makes TB_ENABLEBUTTON fail.
    EXPECT_FALSE(SendMessageW(bar_, TB_ENABLEBUTTON, 555, TRUE)) << "no such command";

    static const TBBUTTON check = {0, 120, TBSTATE_ENABLED, TBSTYLE_CHECK, {0, 0}, 0, -1};
    // Inserted at index 4, after both image buttons.
    ASSERT_TRUE(CommandBar_InsertButton(bar_, 4, &check));
    tap(itemRect(4));
    drain();
    EXPECT_TRUE(SendMessageW(bar_, TB_ISBUTTONCHECKED, 120, 0)) << "a check button toggles when tapped";
    tap(itemRect(4));
    drain();
    EXPECT_FALSE(SendMessageW(bar_, TB_ISBUTTONCHECKED, 120, 0));
    // A check button sends its command on each tap as well as toggling.
    EXPECT_EQ(commands(), (std::vector<UINT>{120, 120}));
    EXPECT_TRUE(SendMessageW(bar_, TB_CHECKBUTTON, 120, TRUE));
    EXPECT_EQ(SendMessageW(bar_, TB_GETSTATE, 120, 0), TBSTATE_ENABLED | TBSTATE_CHECKED);
}

TEST_F(CommandBars, ATooltipShowsWhileThePenRestsOnAButtonOrThePointerHovers)
{
    const RECT red = itemRect(2), blue = itemRect(3);
    input()->penDown(blue.left + 4, blue.top + 4);
    drain();
    HWND tip = platform::user::ShownTooltip(bar_);
    ASSERT_NE(tip, nullptr);
    WCHAR text[16];
    GetWindowTextW(tip, text, 16);
    // The menu takes tips[0], so Blue at index 3 gets tips[2].
    EXPECT_EQ(std::u16string(text), u"Blue") << "the menu takes the first text, the buttons the next ones";
    RECT r;
    GetWindowRect(tip, &r);
    // For a bar at the top the tooltip appears below the button.
    EXPECT_GE(r.top, blue.bottom) << "below a bar at the top";
    EXPECT_EQ(GetForegroundWindow(), main_);
    input()->penUp(blue.left + 4, blue.top + 4);
    drain();
    EXPECT_EQ(platform::user::ShownTooltip(bar_), nullptr);

    // Hovering (the pointer moving with the pen up).
    input()->penMove(red.left + 4, red.top + 4);
    drain();
    tip = platform::user::ShownTooltip(bar_);
    ASSERT_NE(tip, nullptr);
    GetWindowTextW(tip, text, 16);
    EXPECT_EQ(std::u16string(text), u"Red");
    // Moving over the main window makes the bar see the pointer leave, which hides the tip.
    input()->penMove(120, 200);  // over the main window: the bar hears the pointer leave
    drain();
    EXPECT_EQ(platform::user::ShownTooltip(bar_), nullptr);
    const RECT go = itemRect(0);
    input()->penMove(go.left + 2, go.top + 2);
    drain();
    // The menu's tooltip entry is null, so hovering a menu button shows no tip.
    EXPECT_EQ(platform::user::ShownTooltip(bar_), nullptr) << "the menu's text is none";
}

TEST_F(CommandBars, ImagesAreDrawnWithTheirLightGreyLeftOut)
{
    const RECT red = itemRect(2), blue = itemRect(3);
    // Centre of the red button's rectangle, inside the image's coloured area.
    const int cx = (red.left + red.right) / 2, cy = (red.top + red.bottom) / 2;
    EXPECT_EQ(pixel(cx, cy), RGB(255, 0, 0));
    EXPECT_EQ(pixel((blue.left + blue.right) / 2, cy), RGB(0, 0, 255));
    EXPECT_EQ(pixel(cx - 8, cy - 8), RGB(232, 232, 232)) << "the image's border shows the bar";
    // The standard images come after; a count of 0 or less adds them all.
    EXPECT_EQ(CommandBar_AddBitmap(bar_, HINST_COMMCTRL, IDB_STD_SMALL_COLOR, -6, 16, 16), 2);
    // The previous call added 15 images, so this set starts at 2 + 15 = 17.
    EXPECT_EQ(CommandBar_AddBitmap(bar_, HINST_COMMCTRL, IDB_STD_SMALL_COLOR, 0, 16, 16), 2 + 15);
    // An unknown standard id and a missing resource both give −1.
    EXPECT_EQ(CommandBar_AddBitmap(bar_, HINST_COMMCTRL, 99, 1, 16, 16), -1);
    EXPECT_EQ(CommandBar_AddBitmap(bar_, Platform_ModuleInstance(), 999, 1, 16, 16), -1);
}

TEST_F(CommandBars, TheStandardImagesAreDistinctPictures)
{
    // Fifteen 16-pixel images side by side: 16 × 15 = 240 wide.
    const platform::user::BarImage strip = platform::user::StandardImages(IDB_STD_SMALL_COLOR);
    ASSERT_EQ(strip.width, 16 * 15);
    ASSERT_EQ(strip.height, 16);
    std::vector<std::vector<uint32_t>> pictures;
    for (int k = 0; k < 15; ++k) {
        std::vector<uint32_t> p;
        int drawn = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Pixel (x, y) of image k sits at y × width + k × 16 + x in the strip.
                p.push_back(strip.pixels[static_cast<size_t>(y * strip.width + k * 16 + x)]);
                // Counts pixels that are not the transparent value; both bounds are checked below.
                drawn += p.back() != platform::user::Transparent;
            }
        SCOPED_TRACE(k);
        EXPECT_GT(drawn, 20);
        EXPECT_LT(drawn, 256) << "each has a background";
        for (const auto& other : pictures) EXPECT_NE(p, other);
        pictures.push_back(p);
    }
    const platform::user::BarImage large = platform::user::StandardImages(IDB_STD_LARGE_COLOR);
    EXPECT_EQ(large.height, 32);
    // The large strip is the small one doubled: large pixel (14, 10) equals small pixel (7, 5).
    EXPECT_EQ(large.pixels[static_cast<size_t>(2 * 5 * large.width + 2 * 7)],
              strip.pixels[static_cast<size_t>(5 * strip.width + 7)]);
}

TEST_F(CommandBars, TheCloseBoxClosesTheWindow)
{
    ASSERT_TRUE(CommandBar_AddAdornments(bar_, 0, 0));
    // The close box is added as the last button.
    const int last = static_cast<int>(SendMessageW(bar_, TB_BUTTONCOUNT, 0, 0)) - 1;
    const RECT box = itemRect(last);
    // Its right edge sits 2 pixels in from the 240-pixel screen edge.
    EXPECT_EQ(box.right, 240 - 2) << "at the right end";
    tap(box);
    drain();
    EXPECT_EQ(seen(WM_CLOSE, main_).size(), 1u);
    // Closing destroys the main window, and the bar, its child, goes with it.
    EXPECT_FALSE(IsWindow(main_)) << "closing the window destroyed it, and the bar with it";
    EXPECT_FALSE(IsWindow(bar_));
}

TEST_F(CommandBars, TheBarKeepsItsParentsWidth)
{
    // The main window is narrowed to 200; the bar must follow its width.
    MoveWindow(main_, 0, 0, 200, 320, TRUE);
    drain();
    RECT r;
    GetWindowRect(bar_, &r);
    EXPECT_EQ(r.right - r.left, 200);
}

}  // namespace
