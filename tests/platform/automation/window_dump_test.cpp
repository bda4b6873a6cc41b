// The window dump lists a bar's items and its menus with their check and
// radio marks, an open pop-up menu with its highlighted item, the check
// state of buttons, and which desktop screen runs; its parts are the menu
// bar alone, one command's items, and the windows of one name, which the
// script's dump line reaches.
#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "automation/script.h"
#include "automation/window_dump.h"
#include "platform/runtime.h"
#include "scripted_screen.h"

namespace {

using uitest::ScriptedScreen;

class WindowDump : public ScriptedScreen {
protected:
    static bool Has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // A main window with a bar: a Go menu whose Reverse (122) is checked,
    // a checked button of 109, a separator and a close box; and under the
    // main window, a check box with the text OK.
    HWND makeWindowsWithBar()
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
        CommandBar_InsertMenubarEx(bar, nullptr, reinterpret_cast<LPWSTR>(menu), 0);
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
        return main;
    }

    // Runs the script lines on the test's screen; the lines they logged,
    // and in understood whether every line was understood.
    std::vector<std::string> runScript(const std::string& lines, bool& understood)
    {
        static std::vector<std::string> logged;
        logged.clear();
        Platform_SetLogSink([](const char* line, void*) { logged.push_back(line); }, nullptr);
        platform::automation::Script script(std::make_unique<std::istringstream>(lines), *screen_);
        while (script.step()) { }
        Platform_SetLogSink(nullptr, nullptr);
        understood = !script.failed();
        return logged;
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

TEST_F(WindowDump, TheMenuBarAloneOrOneCommandsItems)
{
    std::vector<std::string> lines;
    EXPECT_FALSE(platform::automation::DumpMenuBar(std::nullopt, lines)) << "no main window, no bar";
    EXPECT_TRUE(lines.empty());

    makeWindowsWithBar();
    ASSERT_TRUE(platform::automation::DumpMenuBar(std::nullopt, lines));
    const std::vector<std::string> bar = {
        "menu 0 \"&Go\" enabled=1",
        "  item 40006 \"F&ont\\bCtrl+F\" enabled=1 mark=none",
        "  item 122 \"Re&verse\" enabled=1 mark=check",
        "  separator",
        "  item 412 \"1/&2 Screen\" enabled=0 mark=radio",
        "button 109 image=0 enabled=1 checked=1 tooltip \"Next Article\"",
        "separator",
        "close-box",
    };
    EXPECT_EQ(lines, bar);

    // One command: a menu's item and a button alike, without indent; a
    // command no item has dumps nothing.
    const struct {
        long long command;
        std::vector<std::string> lines;
    } commands[] = {
        {122, {"item 122 \"Re&verse\" enabled=1 mark=check"}},
        {412, {"item 412 \"1/&2 Screen\" enabled=0 mark=radio"}},
        {109, {"button 109 image=0 enabled=1 checked=1 tooltip \"Next Article\""}},
        {0, {}},
        {999, {}},
    };
    for (const auto& c : commands) {
        lines.clear();
        EXPECT_TRUE(platform::automation::DumpMenuBar(c.command, lines));
        EXPECT_EQ(lines, c.lines) << c.command;
    }
}

TEST_F(WindowDump, WindowsOfOneNameByClassTextOrGivenName)
{
    HWND main = makeWindowsWithBar();
    HWND box = CreateWindowExW(0, u"LISTBOX", u"", WS_CHILD | WS_VISIBLE, 0, 200, 100, 40, main, nullptr, nullptr, nullptr);
    SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"first"));
    Platform_SetAutomationName(box, "the list");
    const std::string ok = "window \"BUTTON\" id=1 \"OK\" (10,100,60,120) client=(10,100,60,120) visible=1 enabled=1 checked=0";
    const std::string list = "window \"LISTBOX\" id=0 \"\" (0,200,100,240) client=(0,200,100,240) visible=1 enabled=1";
    const struct {
        const char* name;
        std::vector<std::string> lines;
    } names[] = {
        {"button", {ok}},                           // a class in any case
        {"OK", {ok}},                               // a text
        {"the list", {list, "  entry \"first\""}},  // the given name, with what the window holds
        {"ok", {}},                                 // a text in its own case only
        {"the", {}},                                // a whole name only
    };
    for (const auto& n : names) {
        std::vector<std::string> lines;
        EXPECT_EQ(platform::automation::DumpNamedWindows(n.name, lines), !n.lines.empty()) << n.name;
        EXPECT_EQ(lines, n.lines) << n.name;
    }
    // A named window is dumped with its whole tree, its bar's items too.
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::automation::DumpNamedWindows("CommandBar", lines));
    EXPECT_EQ(lines.size(), 9u);
    EXPECT_TRUE(Has(lines, "  close-box"));
    // Taking the name away leaves the window to its class and text.
    Platform_SetAutomationName(box, nullptr);
    lines.clear();
    EXPECT_FALSE(platform::automation::DumpNamedWindows("the list", lines));
}

TEST_F(WindowDump, TheScriptsDumpLineTakesAPart)
{
    HWND main = makeWindowsWithBar();
    HWND bar = CreateWindowExW(0, u"SCROLLBAR", nullptr, WS_CHILD | SBS_VERT, 227, 24, 13, 100, main, nullptr, nullptr, nullptr);
    Platform_SetAutomationName(bar, "pane top");
    bool understood = false;
    const std::vector<std::string> logged = runScript("dump menu 122\n"
                                                      "dump window OK\n"
                                                      "dump window \"Main\"\n"
                                                      "dump pane top\n",
                                                      understood);
    EXPECT_TRUE(understood);
    // The item, the button, the main window's tree (itself, the bar with
    // its eight items, the button, the scroll bar) and the pane.
    ASSERT_EQ(logged.size(), 1u + 1u + 12u + 1u);
    EXPECT_EQ(logged[0], "item 122 \"Re&verse\" enabled=1 mark=check");
    EXPECT_EQ(logged[1].rfind("window \"BUTTON\" id=1 \"OK\"", 0), 0u) << logged[1];
    EXPECT_EQ(logged[2].rfind("window \"Recorder\" id=0 \"Main\"", 0), 0u) << logged[2];
    EXPECT_EQ(logged.back(), "window \"SCROLLBAR\" id=0 \"\" (227,24,240,124) client=(227,24,240,124) visible=0 enabled=1");

    // Parts that are not there, and lines that name no part, fail the run.
    for (const char* refused : {"dump menu 123\n", "dump menu x\n", "dump menu 1 2\n", "dump pane bottom\n", "dump pane left\n",
                                "dump pane\n", "dump window\n", "dump window Nothing\n", "dump everything\n"}) {
        runScript(refused, understood);
        EXPECT_FALSE(understood) << refused;
    }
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
