// Pop-up menus: the pen and the keys choose commands, which reach the owner
// as WM_COMMAND; taps outside close the menu and go nowhere; the menu stays
// on the screen; marks, highlight and shortcuts are drawn.
#include <string>

#include "scripted_screen.h"
#include "user/menu_internal.h"

namespace {

using uitest::ScriptedScreen;

// Each item's command ID; the separator has none.
constexpr UINT About = 40004, Font = 40006, Reverse = 122, Index = 119, Exit = 40005;

// SetUp builds six entries: About (0), a separator (1), Font (2), Reverse checked (3), Index
// grayed (4) and Exit (5). The & marks the mnemonic, and the text after \b is the shortcut drawn
// at the right edge.
class PopupMenus : public ScriptedScreen {
protected:
    void SetUp() override
    {
        ScriptedScreen::SetUp();
        owner_ = makeMainWindow();
        menu_ = CreatePopupMenu();
        AppendMenuW(menu_, MF_STRING, About, u"&About");
        AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu_, MF_STRING, Font, u"F&ont\bCtrl+F");
        AppendMenuW(menu_, MF_STRING | MF_CHECKED, Reverse, u"Re&verse");
        AppendMenuW(menu_, MF_STRING | MF_GRAYED, Index, u"&Index\bCtrl+D");
        AppendMenuW(menu_, MF_STRING, Exit, u"E&xit");
    }
    void TearDown() override
    {
        DestroyMenu(menu_);
        ScriptedScreen::TearDown();
    }
    // This is null whenever no menu is open.
    static HWND popup() { return findTopLevel(u"#PopupMenu"); }
    // Indexes count the separator, so item(2) is Font and item(5) is Exit.
    static RECT item(int index) { return platform::user::PopupItemRect(popup(), index); }
    // The commands the owner received.
    std::vector<UINT> commands() const
    {
        std::vector<UINT> out;
        for (const MSG& m : seen(WM_COMMAND, owner_)) out.push_back(LOWORD(m.wParam));
        return out;
    }
    // TrackPopupMenuEx returns only once the menu closes, so the steps queued earlier with then()
    // are what act on the open menu. Draining afterwards dispatches anything posted to the owner,
    // such as WM_COMMAND, before commands() reads it.
    BOOL track(UINT flags = 0, int x = 20, int y = 30)
    {
        const BOOL result = TrackPopupMenuEx(menu_, flags, x, y, owner_, nullptr);
        drain();
        return result;
    }

    HWND owner_ = nullptr;
    HMENU menu_ = nullptr;
};

TEST_F(PopupMenus, ThePenChoosesTheItemItIsLiftedOn)
{
    then([] {
        ASSERT_NE(popup(), nullptr);
        EXPECT_EQ(GetCapture(), popup()) << "the open menu holds the pen";
        tap(item(2));
    });
    EXPECT_TRUE(track());
    EXPECT_EQ(commands(), std::vector<UINT>{Font});
    EXPECT_EQ(popup(), nullptr) << "the menu is gone";
    EXPECT_EQ(GetCapture(), nullptr);
    // The owner is told exactly once that the menu is about to open.
    EXPECT_EQ(seen(WM_INITMENUPOPUP, owner_).size(), 1u);
}

TEST_F(PopupMenus, ThePenDraggedFromItemToItemChoosesWhereItIsLifted)
{
    then([] {
        const RECT from = item(0), to = item(5);
        input()->penDown(from.left + 5, from.top + 3);
        input()->penMove(to.left + 5, to.top + 3);
        input()->penUp(to.left + 5, to.top + 3);
    });
    track();
    EXPECT_EQ(commands(), std::vector<UINT>{Exit});
}

TEST_F(PopupMenus, TheReleaseOfThePressThatOpenedItChoosesNothing)
{
    // The press that opened the menu happened before it (on a bar button it
    // now covers); its release over an item, without a move, is no choice.
    // A tap on an item afterwards is one.
    then([] {
        const RECT r = item(2);
        // A release with no press before it inside the menu.
        input()->penUp(r.left + 5, r.top + 3);
    });
    then([] {
        ASSERT_NE(popup(), nullptr) << "still open after the opening press's release";
        tap(item(5));
    });
    track();
    EXPECT_EQ(commands(), std::vector<UINT>{Exit});
}

// A typed character rather than a key.
constexpr unsigned Char(char c) { return 0x10000u + static_cast<unsigned char>(c); }

// Each character is offset by 0x10000, which puts it above every virtual key, so one list can hold
// keys and characters; each step subtracts the offset again.
TEST_F(PopupMenus, KeysMoveChooseAndClose)
{
    struct Case {
        const char* what;
        std::vector<unsigned> keys;
        std::vector<UINT> expected;
    };
    // In the last case, Up twice goes from Exit to the grayed Index. Neither Return nor 'i'
    // chooses it or closes the menu, which is why the case still needs Escape and why the check of
    // pending steps at the end passes.
    const std::vector<Case> cases = {
        {"down twice skips the separator", {VK_DOWN, VK_DOWN, VK_RETURN}, {Font}},
        {"up from nothing is the last item", {VK_UP, VK_RETURN}, {Exit}},
        {"down wraps around", {VK_UP, VK_DOWN, VK_RETURN}, {About}},
        {"escape chooses nothing", {VK_DOWN, VK_ESCAPE}, {}},
        {"a mnemonic chooses at once", {Char('v')}, {Reverse}},
        {"mnemonics ignore case", {Char('O')}, {Font}},
        {"a disabled item is not chosen", {VK_UP, VK_UP, VK_RETURN, Char('i'), VK_ESCAPE}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is cleared for each case so that commands from earlier cases are not counted.
        uitest::Seen().clear();
        for (unsigned k : c.keys)
            then([k] {
                if (k >= 0x10000u) input()->character(static_cast<char32_t>(k - 0x10000u));
                else key(k);
            });
        track();
        EXPECT_EQ(commands(), c.expected);
        EXPECT_EQ(popup(), nullptr);
        ASSERT_TRUE(steps_.pending.empty()) << "the menu closed before all its keys came";
    }
}

TEST_F(PopupMenus, ATapOutsideClosesTheMenuAndGoesNowhere)
{
    then([] { tap(200, 300); });
    track();
    EXPECT_TRUE(commands().empty());
    // The tap that closes the menu is swallowed rather than passed to the owner.
    EXPECT_TRUE(seen(WM_LBUTTONDOWN, owner_).empty()) << "the tap is not passed on";
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(PopupMenus, ReturningTheCommandPostsNothing)
{
    then([] { key(VK_DOWN); });
    then([] { key(VK_RETURN); });
    // With TPM_RETURNCMD the chosen ID is the return value, here About after one Down, and no
    // WM_COMMAND is posted.
    EXPECT_EQ(track(TPM_RETURNCMD), static_cast<BOOL>(About));
    EXPECT_TRUE(commands().empty());
}

TEST_F(PopupMenus, TheMenuIsPlacedByTheFlagsAndKeptOnTheScreen)
{
    struct Case {
        UINT flags;
        int x, y;
        bool (*check)(const RECT&);
    };
    // The third case would run past the right edge, so the menu is shifted left until its right
    // edge is at 240. The fourth would run past the bottom, so the menu is placed above the point
    // instead.
    const Case cases[] = {
        {TPM_LEFTALIGN | TPM_TOPALIGN, 20, 30, [](const RECT& r) { return r.left == 20 && r.top == 30; }},
        {TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 200, 294, [](const RECT& r) { return r.right == 200 && r.bottom == 294; }},
        {TPM_LEFTALIGN, 230, 30, [](const RECT& r) { return r.right == 240 && r.top == 30; }},
        {TPM_TOPALIGN, 20, 300, [](const RECT& r) { return r.bottom == 300; }},  // turns up above the point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        RECT placed{};
        // The rectangle is read while the menu is open, and Escape then closes it so that track
        // returns.
        then([&placed] {
            GetWindowRect(popup(), &placed);
            key(VK_ESCAPE);
        });
        track(c.flags, c.x, c.y);
        EXPECT_TRUE(c.check(placed)) << placed.left << "," << placed.top << "," << placed.right << "," << placed.bottom;
    }
}

TEST_F(PopupMenus, MarksHighlightAndShortcutsAreDrawn)
{
    // Inked pixels (darker than the paper) in a part of an item.
    auto inked = [](const RECT& r, int left, int right) {
        // Counts pixels whose red channel is below 128 as ink, inside the item's rows and the
        // given column span.
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = left; x < right; ++x)
                if (GetRValue(pixel(x, y)) < 128) ++n;
        return n;
    };
    then([&] {
        const RECT font = item(2), reverse = item(3), about = item(0);
        // The check column holds a mark for Reverse only.
        EXPECT_GT(inked(reverse, reverse.left + 2, reverse.left + 16), 4);
        EXPECT_EQ(inked(about, about.left + 2, about.left + 16), 0);
        // The shortcut is drawn against the right edge; About has none.
        EXPECT_GT(inked(font, font.right - 24, font.right - 6), 4);
        EXPECT_EQ(inked(about, about.right - 24, about.right - 6), 0);
        key(VK_DOWN);
    });
    // One Down key highlighted About, so its colour is checked near its right edge.
    then([&] {
        const RECT about = item(0);
        EXPECT_EQ(pixel(about.right - 3, about.top + 1), RGB(10, 36, 106)) << "the highlighted item";
        key(VK_ESCAPE);
    });
    track();
}

}  // namespace
