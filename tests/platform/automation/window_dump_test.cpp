// The window dump lists a bar's items and its menus with their check and
// radio marks, an open pop-up menu with its highlighted item, the check
// state of buttons, and which desktop screen runs.
#include <algorithm>
#include <string>

#include "automation/window_dump.h"
#include "scripted_screen.h"

namespace {

using uitest::ScriptedScreen;

class WindowDump : public ScriptedScreen {
protected:
    static bool Has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(WindowDump, BarsListTheirItemsAndMenusWithTheirMarks)
{
    HWND main = makeMainWindow();
    HWND bar = CommandBar_Create(nullptr, main, 7);
    HMENU menu = CreateMenu();
    HMENU go = CreatePopupMenu();
    AppendMenuW(go, MF_STRING, 40006, u"F&ont\bCtrl+F");
    AppendMenuW(go, MF_STRING | MF_CHECKED, 122, u"Re&verse");
    AppendMenuW(go, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(go, MF_STRING | MF_GRAYED, 412, u"1/&2 Screen");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(go), u"&Go");
    ASSERT_TRUE(CommandBar_InsertMenubarEx(bar, nullptr, reinterpret_cast<LPWSTR>(menu), 0));
    CheckMenuRadioItem(menu, 412, 412, 412, MF_BYCOMMAND);
    static const WCHAR* tips[] = {nullptr, u"Next Article"};
    SendMessageW(bar, TB_SETTOOLTIPS, 2, reinterpret_cast<LPARAM>(tips));
    static const TBBUTTON buttons[] = {{0, 109, TBSTATE_ENABLED | TBSTATE_CHECKED, TBSTYLE_CHECK, {0, 0}, 0, -1},
                                       {6, 0, 0, TBSTYLE_SEP, {0, 0}, 0, -1}};
    SendMessageW(bar, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(buttons));
    CommandBar_AddAdornments(bar, 0, 0);
    CommandBar_Show(bar, TRUE);
    CreateWindowExW(0, u"BUTTON", u"OK", WS_CHILD | WS_VISIBLE, 10, 100, 50, 20, main, reinterpret_cast<HMENU>(1), nullptr,
                    nullptr);

    const std::vector<std::string> lines = platform::automation::DumpWindows();
    const std::vector<std::string> expected = {
        "window \"Recorder\" id=0 \"Main\" (0,0,240,320) client=(0,0,240,320) visible=1 enabled=1",
        "  window \"CommandBar\" id=7 \"\" (0,0,240,26) client=(0,0,240,26) visible=1 enabled=1",
        "    menu 0 \"&Go\" enabled=1",
        "      item 40006 \"F&ont\\bCtrl+F\" enabled=1 mark=none",
        "      item 122 \"Re&verse\" enabled=1 mark=check",
        "      separator",
        "      item 412 \"1/&2 Screen\" enabled=0 mark=radio",
        "    button 109 image=0 enabled=1 checked=1 tooltip \"Next Article\"",
        "    separator",
        "    close-box",
        "  window \"BUTTON\" id=1 \"OK\" (10,100,60,120) client=(10,100,60,120) visible=1 enabled=1 checked=0",
        "missing-glyphs 0",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(WindowDump, AnOpenPopupMenuShowsItsHighlightedItem)
{
    HWND main = makeMainWindow();
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, u"One");
    AppendMenuW(menu, MF_STRING, 2, u"Two");
    std::vector<std::string> lines;
    then([] { key(VK_DOWN); });
    then([&] {
        lines = platform::automation::DumpWindows();
        key(VK_ESCAPE);
    });
    TrackPopupMenuEx(menu, 0, 10, 10, main, nullptr);
    DestroyMenu(menu);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("window \"#PopupMenu\"", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "  item 1 \"One\" enabled=1 mark=none selected");
    EXPECT_EQ(lines[2], "  item 2 \"Two\" enabled=1 mark=none");
}

// A desktop screen says which one it is first; a headless one (every dump
// above) says nothing.
TEST(WindowDumpScreen, ADesktopScreenNamesItself)
{
    class WaylandLike : public platform::backend::HeadlessScreen {
    public:
        WaylandLike() : HeadlessScreen(platform::backend::ScreenOptions{}) { }
        std::string name() const override { return "wayland"; }
    };
    ASSERT_TRUE(platform::startup::StartScreen(std::make_unique<WaylandLike>()));
    const std::vector<std::string> lines = platform::automation::DumpWindows();
    platform::startup::StopScreen();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "backend wayland");
}

}  // namespace
