// The command table's rows and the functions they run: the menus' and the
// bar's commands, the shortcuts, and the keys the main window takes itself
// (moving through the text, the pane's context menu). The numbers are in
// state/resource_ids.h; the menus and the accelerator resource are made
// from these rows in resources/ui_resources.cpp.
#include "shell/commands.h"

#include <cstdlib>

#include "chooser/bookmarks.h"
#include "dialogs/about_dialog.h"
#include "dialogs/chooser_dialog.h"
#include "dialogs/font_dialog.h"
#include "dialogs/search_dialog.h"
#include "dialogs/web_links.h"
#include "export/clipboard_export.h"
#include "export/plain_text.h"
#include "export/selection_export.h"
#include "reader/lesson_navigation.h"
#include "reader/menu_checks.h"
#include "reader/paging.h"
#include "reader/panes.h"
#include "reader/reading_window.h"
#include "shell/full_screen.h"
#include "shell/pane_menu.h"
#include "shell/settings.h"
#include "state/app_state.h"
#include "state/colours.h"
#include "state/registry_values.h"
#include "state/resource_ids.h"
#include "state/settings_table.h"
#include "state/shell_switches.h"

namespace {

// Command 116: the search dialog, and the hit it found shown. The dialog
// has gone when it returns; what it uncovered is painted first, so that the
// hit and its title box come last, as Search Again shows them.
void SearchFromDialog(HWND window)
{
    SearchHit hit{};
    SearchDialog_Open(appState.mainWindow, &ReadingWindow_SearchFrom, &hit);
    if (!hit.found) return;
    if (!IsWindow(window)) {
        std::free(hit.text);
        return;
    }
    UpdateWindow(window);
    ReadingWindow_ShowHit(window, hit);
}

// Ctrl+plus, Ctrl+minus and Ctrl+0 (and Ctrl with the wheel): both panes'
// text one step through the font chooser's sizes, or back to the size
// before the first step. At exit the size stepped to is stored apart from
// the one chosen (shell/settings), so Ctrl+0 goes back after a restart too.
// Ctrl+plus and Ctrl+minus in the commentary pane step its own size from
// the size it shows; Ctrl+0 there lets it follow the main text again. The
// size is stored at once.
void ChangeCommentarySize(HWND window, int command)
{
    int32_t size = 0;
    if (command != CommandTextNormal) {
        const int32_t shown = paneState.commentarySize ? paneState.commentarySize : appState.font.size;
        size = FontDialog_StepSize(shown, command == CommandTextBigger ? 1 : -1);
        if (size == shown) return;
    }
    if (size == paneState.commentarySize) return;
    paneState.commentarySize = size;
    Setting_Write(SettingId::CommentarySize, static_cast<uint32_t>(size));
    ApplyFontToPanes(window);
}

void ChangeTextSize(HWND window, int command)
{
    if (ReadingWindow_ActiveView() && ReadingWindow_ActiveView() == paneState.bottomView) {
        ChangeCommentarySize(window, command);
        return;
    }
    int32_t size = appState.font.size;
    if (command == CommandTextNormal) {
        if (!appState.sizeStepped) return;
        size = appState.sizeBeforeSteps;
        appState.sizeStepped = 0;
    } else {
        size = FontDialog_StepSize(size, command == CommandTextBigger ? 1 : -1);
        if (size == appState.font.size) return;
        if (!appState.sizeStepped) {
            appState.sizeBeforeSteps = appState.font.size;
            appState.sizeStepped = 1;
        }
    }
    if (size == appState.font.size) return;
    appState.font.size = size;
    ApplyFontToPanes(window);
}

// F11 and the menu's Full Screen: the state flips, is stored where the
// start reads it, and the window takes it at once, as a start in full
// screen has it (shell/full_screen.h).
void ToggleFullScreen(HWND window)
{
    FullScreen = FullScreen ? 0 : 1;
    Setting_Write(SettingId::FullScreen, static_cast<uint32_t>(FullScreen));
    if (FullScreen) FullScreen_Enter(window);
    else FullScreen_Leave(window);
    UpdateFullScreenCheck();
}

// Draws the panes with the points or without them, laid out anew, and
// stores the choice at once.
void TogglePoints(HWND window)
{
    appState.pointsHidden = appState.pointsHidden ? 0 : 1;
    Setting_Write(SettingId::Points, appState.pointsHidden ? 0u : 1u);
    ApplyFontToPanes(window);
    UpdatePointsCheck();
}

// Night colours for every window, or the day's; stored at once. The panes
// repaint with the rest, as the look's change exposes the whole screen.
void ToggleNight()
{
    const bool night = !Colours_Night();
    Colours_SetNight(night);
    Setting_Write(SettingId::Night, night ? 1u : 0u);
    UpdateNightCheck();
}

// The menu's Wide Lines: both panes change at once, and the choice is
// stored for the next start.
void ToggleWideLines()
{
    appState.WideLines = appState.WideLines ? 0 : 1;
    Setting_Write(SettingId::WideLines, static_cast<uint32_t>(appState.WideLines));
    Panes_SetWideLines(appState.WideLines);
    UpdateWideLinesCheck();
}

// The menu's Justify: both panes are laid out again at once, each keeping
// the line at its top, and the choice is stored for the next start.
void ToggleJustify()
{
    appState.Justify = appState.Justify ? 0 : 1;
    Setting_Write(SettingId::Justify, static_cast<uint32_t>(appState.Justify));
    Panes_SetJustify(appState.Justify);
    UpdateJustifyCheck();
}

// The pane with the selection, else the active one.
TextView* ExportedView()
{
    switch (ReadingWindow_SelectionPane()) {
    case PaneTop: return appState.topView;
    case PaneBottom: return paneState.bottomView;
    default: return ReadingWindow_ActiveView();
    }
}

// Copy and Append take the selection when there is one, else the lesson.
void ExportActivePane(HWND, int command)
{
    if (ExportSelection(ExportedView(), command == CommandAppend) == PlainTextOverflow)
        MessageBoxW(appState.mainWindow, PlainTextOverflowMessage, nullptr, MB_OK);
}

void RunNextArticle(HWND window, int) { NextArticle(window); }
void RunPreviousArticle(HWND window, int) { PreviousArticle(window); }

void RunReverse(HWND, int)
{
    UpdateReverseCheck(0);
    RedrawPanes(RedrawAll);
}

void RunBookmark(HWND, int)
{
    Bookmarks_Toggle(Bookmarks_Contains());
    UpdateBookmarkCheck(1);
}

// The "Bottom" menu's number is CommandSplitBase + the split code.
void RunSplit(HWND, int command) { ReadingWindow_ChangeSplit(command - CommandSplitBase); }

void RunExit(HWND window, int) { DestroyWindow(window); }

void RunSelectAll(HWND, int)
{
    ReadingWindow_SelectAll(ReadingWindow_ActiveView() == paneState.bottomView ? PaneBottom : PaneTop);
    Commands_OfferSelection();
}

void RunCopyLesson(HWND, int)
{
    if (ExportLesson(ReadingWindow_ActiveView(), 0) == PlainTextOverflow)
        MessageBoxW(appState.mainWindow, PlainTextOverflowMessage, nullptr, MB_OK);
}

void RunSearchSelection(HWND, int) { ReadingWindow_SearchSelection(appState.mainWindow); }
void RunSearchAgain(HWND, int) { SearchAgain(appState.mainWindow); }
void RunSearch(HWND window, int) { SearchFromDialog(window); }

void RunFont(HWND window, int)
{
    const int32_t commentaryBefore = paneState.commentarySize;
    if (FontDialog_OpenForPanes(appState.mainWindow, &appState.font, &paneState.commentarySize, appState.sizeFromDesktop != 0) ==
            IDOK &&
        IsWindow(window)) {
        appState.sizeFromDesktop = 0;
        if (paneState.commentarySize != commentaryBefore)
            Setting_Write(SettingId::CommentarySize, static_cast<uint32_t>(paneState.commentarySize));
        // A size chosen is the one Ctrl+0 goes back to from now on.
        appState.sizeStepped = 0;
        ApplyFontToPanes(window);
    }
}

void RunFullScreen(HWND window, int) { ToggleFullScreen(window); }
void RunPoints(HWND window, int) { TogglePoints(window); }
void RunNight(HWND, int) { ToggleNight(); }
void RunWideLines(HWND, int) { ToggleWideLines(); }
void RunJustify(HWND, int) { ToggleJustify(); }
void RunAbout(HWND window, int) { AboutBox_Open(window); }
void RunCheckForUpdates(HWND, int) { CheckForUpdates(appState.mainWindow); }

void RunIndex(HWND window, int)
{
    const uint16_t current = appState.Lesson;
    const uint16_t chosen = ChooseSection(appState.instance, appState.mainWindow, current, &appState.font);
    if (chosen != 0 && chosen != current) GoToLesson(window, chosen);
}

// The keys that move through the text.
void RunRowUp(HWND, int) { Paging_Rows(-1); }
void RunRowDown(HWND, int) { Paging_Rows(1); }
void RunPageUp(HWND, int) { Paging_Pages(-1); }
void RunPageDown(HWND, int) { Paging_Pages(1); }
void RunToStart(HWND, int) { Paging_ToStart(); }
void RunToEnd(HWND, int) { Paging_ToEnd(); }
void RunOtherPane(HWND, int) { ReadingWindow_SwitchPane(); }
void RunEscape(HWND window, int) { Paging_Escape(window); }

// Enter searches again once there is something to search for.
void RunEnter(HWND window, int)
{
    if (appState.searchString[0]) SearchAgain(window);
}

void RunPaneMenu(HWND window, int) { PaneMenu_OpenAtActivePane(window); }

// The keys of the rows. Ctrl with = as well as + makes the text bigger,
// since + needs Shift on most keyboards; the keypad's + and - do the same.
constexpr CommandAccelerator CtrlF[] = {{FCONTROL, 'F'}};
constexpr CommandAccelerator CtrlD[] = {{FCONTROL, 'D'}};
constexpr CommandAccelerator AltF3[] = {{FALT, VK_F3}};
constexpr CommandAccelerator F3[] = {{0, VK_F3}};
constexpr CommandAccelerator CtrlC[] = {{FCONTROL, 'C'}};
constexpr CommandAccelerator CtrlE[] = {{FCONTROL, 'E'}};
constexpr CommandAccelerator CtrlA[] = {{FCONTROL, 'A'}};
constexpr CommandAccelerator CtrlB[] = {{FCONTROL, 'B'}};
constexpr CommandAccelerator CtrlQ[] = {{FCONTROL, 'Q'}};
constexpr CommandAccelerator F1[] = {{0, VK_F1}};
constexpr CommandAccelerator F11[] = {{0, VK_F11}};
constexpr CommandAccelerator CtrlShiftP[] = {{FCONTROL | FSHIFT, 'P'}};
constexpr CommandAccelerator CtrlShiftN[] = {{FCONTROL | FSHIFT, 'N'}};
constexpr CommandAccelerator CtrlPlus[] = {{FCONTROL, VK_OEM_PLUS}, {FCONTROL | FSHIFT, VK_OEM_PLUS}, {FCONTROL, VK_ADD}};
constexpr CommandAccelerator CtrlMinus[] = {{FCONTROL, VK_OEM_MINUS}, {FCONTROL, VK_SUBTRACT}};
constexpr CommandAccelerator Ctrl0[] = {{FCONTROL, '0'}};

constexpr CommandPlainKey LeftKey[] = {{VK_LEFT, ShiftState::Either}};
constexpr CommandPlainKey RightKey[] = {{VK_RIGHT, ShiftState::Either}};
constexpr CommandPlainKey UpKey[] = {{VK_UP, ShiftState::Either}};
constexpr CommandPlainKey DownKey[] = {{VK_DOWN, ShiftState::Either}};
constexpr CommandPlainKey PageUpKeys[] = {{VK_PRIOR, ShiftState::Either}, {VK_SPACE, ShiftState::Held}};
constexpr CommandPlainKey PageDownKeys[] = {{VK_NEXT, ShiftState::Either}, {VK_SPACE, ShiftState::NotHeld}};
constexpr CommandPlainKey HomeKey[] = {{VK_HOME, ShiftState::Either}};
constexpr CommandPlainKey EndKey[] = {{VK_END, ShiftState::Either}};
constexpr CommandPlainKey TabKey[] = {{VK_TAB, ShiftState::Either}};
constexpr CommandPlainKey EscapeKey[] = {{VK_ESCAPE, ShiftState::Either}};
constexpr CommandPlainKey EnterKey[] = {{VK_RETURN, ShiftState::Either}};
constexpr CommandPlainKey PaneMenuKeys[] = {{VK_APPS, ShiftState::Either}, {VK_F10, ShiftState::Held}};

using enum MenuPlace;

// The rows. A menu's items are in its order, a separator before each row
// marked so; --help lists the rows with keys and help in this order, those
// with plain keys first.
constexpr Command Rows[] = {
    // The "Go" menu.
    {.number = CommandAbout,
     .name = "about",
     .menu = Go,
     .menuLabel = u"&About",
     .menuShowsKey = false,
     .accelerators = F1,
     .help = "About",
     .run = &RunAbout},
    {.number = CommandCheckForUpdates,
     .name = "check-for-updates",
     .menu = Go,
     .menuLabel = u"Check For &Updates",
     .run = &RunCheckForUpdates},
    {.number = CommandFont,
     .name = "font",
     .menu = Go,
     .groupStart = true,
     .menuLabel = u"F&ont",
     .accelerators = CtrlF,
     .help = "Font",
     .run = &RunFont},
    {.number = CommandReverse, .name = "reverse", .menu = Go, .menuLabel = u"Re&verse", .run = &RunReverse},
    {.number = CommandPoints,
     .name = "points",
     .menu = Go,
     .menuLabel = u"&Points",
     .accelerators = CtrlShiftP,
     .help = "the vowel points shown or hidden",
     .run = &RunPoints},
    {.number = CommandNight,
     .name = "night",
     .menu = Go,
     .menuLabel = u"&Night",
     .accelerators = CtrlShiftN,
     .help = "night colours on or off",
     .run = &RunNight},
    {.number = CommandFullScreen,
     .name = "full-screen",
     .menu = Go,
     .menuLabel = u"&Full Screen",
     .accelerators = F11,
     .help = "full screen on or off; Escape leaves it",
     .run = &RunFullScreen},
    {.number = CommandWideLines, .name = "wide-lines", .menu = Go, .menuLabel = u"&Wide Lines", .run = &RunWideLines},
    {.number = CommandJustify, .name = "justify", .menu = Go, .menuLabel = u"&Justify", .run = &RunJustify},
    {.number = CommandIndex,
     .name = "index",
     .menu = Go,
     .groupStart = true,
     .menuLabel = u"&Index",
     .accelerators = CtrlD,
     .help = "the Index (Up, Down, Page Up, Page Down, Home, End move the highlight; Enter opens the lesson or the group)",
     .run = &RunIndex},
    {.number = CommandBookmark,
     .name = "bookmark",
     .menu = Go,
     .menuLabel = u"&Bookmark",
     .menuShowsKey = false,
     .accelerators = CtrlB,
     .help = "the article's bookmark on or off",
     .run = &RunBookmark},
    {.number = CommandPreviousArticle,
     .name = "previous-article",
     .menu = Go,
     .menuLabel = u"&Previous Article",
     .plainKeys = LeftKey,
     .help = "previous article",
     .run = &RunPreviousArticle},
    {.number = CommandNextArticle,
     .name = "next-article",
     .menu = Go,
     .menuLabel = u"&Next Article",
     .plainKeys = RightKey,
     .help = "next article",
     .run = &RunNextArticle},
    {.number = CommandSearch,
     .name = "search",
     .menu = Go,
     .groupStart = true,
     .menuLabel = u"&Search",
     .accelerators = AltF3,
     .help = "Search",
     .run = &RunSearch},
    {.number = CommandSearchAgain,
     .name = "search-again",
     .menu = Go,
     .menuLabel = u"Search A&gain",
     .accelerators = F3,
     .help = "Search Again",
     .run = &RunSearchAgain},
    {.number = CommandCopy,
     .name = "copy",
     .menu = Go,
     .groupStart = true,
     .menuLabel = u"&Copy",
     .accelerators = CtrlC,
     .help = "Copy the selection, or without one the active pane's lesson",
     .run = &ExportActivePane},
    {.number = CommandAppend,
     .name = "append",
     .menu = Go,
     .menuLabel = u"&Append to ClipBoard",
     .accelerators = CtrlE,
     .help = "Append to ClipBoard, the same way",
     .run = &ExportActivePane},
    {.number = CommandExit,
     .name = "exit",
     .menu = Go,
     .groupStart = true,
     .menuLabel = u"E&xit",
     .accelerators = CtrlQ,
     .help = "Exit",
     .run = &RunExit},

    // The "Bottom" menu: the commentary's share of the height.
    {.number = CommandSplitQuarter, .name = "split-quarter", .menu = Bottom, .menuLabel = u"1/&4 Screen", .run = &RunSplit},
    {.number = CommandSplitThird, .name = "split-third", .menu = Bottom, .menuLabel = u"1/&3 Screen", .run = &RunSplit},
    {.number = CommandSplitHalf, .name = "split-half", .menu = Bottom, .menuLabel = u"1/&2 Screen", .run = &RunSplit},
    {.number = CommandSplitTwoThirds, .name = "split-two-thirds", .menu = Bottom, .menuLabel = u"2/3 Screen", .run = &RunSplit},
    {.number = CommandSplitThreeQuarters,
     .name = "split-three-quarters",
     .menu = Bottom,
     .menuLabel = u"3/4 Screen",
     .run = &RunSplit},
    {.number = CommandSplitNone, .name = "split-none", .menu = Bottom, .menuLabel = u"&None", .run = &RunSplit},

    // Commands without a menu item: shortcuts, the pane's context menu
    // (shell/pane_menu), and an old number of the Index.
    {.number = CommandSelectAll,
     .name = "select-all",
     .accelerators = CtrlA,
     .help = "select the active pane's whole lesson",
     .run = &RunSelectAll},
    {.number = CommandTextBigger,
     .name = "text-bigger",
     .accelerators = CtrlPlus,
     .help = "the active pane's text one size bigger",
     .run = &ChangeTextSize},
    {.number = CommandTextSmaller,
     .name = "text-smaller",
     .accelerators = CtrlMinus,
     .help = "the active pane's text one size smaller",
     .run = &ChangeTextSize},
    {.number = CommandTextNormal,
     .name = "text-normal",
     .accelerators = Ctrl0,
     .help = "the chosen size (in the commentary: the main text's)",
     .run = &ChangeTextSize},
    {.number = CommandCopyLesson, .name = "copy-lesson", .run = &RunCopyLesson},
    {.number = CommandSearchSelection, .name = "search-selection", .run = &RunSearchSelection},
    {.number = CommandIndexAlias, .name = "index-alias", .run = &RunIndex},

    // Keys only: moving through the active pane, and its context menu.
    {.name = "row-up", .plainKeys = UpKey, .help = "one row up in the active pane", .run = &RunRowUp},
    {.name = "row-down", .plainKeys = DownKey, .help = "one row down in the active pane", .run = &RunRowDown},
    {.name = "page-up", .plainKeys = PageUpKeys, .help = "a page up in the active pane", .run = &RunPageUp},
    {.name = "page-down", .plainKeys = PageDownKeys, .help = "a page down in the active pane", .run = &RunPageDown},
    {.name = "start", .plainKeys = HomeKey, .help = "the start of the active pane", .run = &RunToStart},
    {.name = "end", .plainKeys = EndKey, .help = "the end of the active pane", .run = &RunToEnd},
    {.name = "other-pane", .plainKeys = TabKey, .help = "make the other pane active", .run = &RunOtherPane},
    {.name = "escape", .plainKeys = EscapeKey, .help = "take the selection away, else leave full screen", .run = &RunEscape},
    {.name = "enter", .plainKeys = EnterKey, .help = "Search Again, once there was a search", .run = &RunEnter},
    {.name = "pane-menu", .plainKeys = PaneMenuKeys, .help = "the active pane's context menu", .run = &RunPaneMenu},
};

bool ShiftHeld() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

}  // namespace

std::span<const Command> CommandTable() { return Rows; }

const Command* Commands_Find(int number)
{
    if (number == 0) return nullptr;
    for (const Command& row : Rows)
        if (row.number == number) return &row;
    return nullptr;
}

bool Commands_Run(HWND window, int number)
{
    const Command* row = Commands_Find(number);
    if (!row) return false;
    row->run(window, number);
    return true;
}

LRESULT Commands_KeyDown(HWND window, WPARAM key)
{
    for (const Command& row : Rows)
        for (const CommandPlainKey& plain : row.plainKeys) {
            if (plain.key != key) continue;
            if (plain.shift != ShiftState::Either && (plain.shift == ShiftState::Held) != ShiftHeld()) continue;
            row.run(window, row.number);
            return 0;
        }
    return 1;
}

void Commands_OfferSelection()
{
    if (ReadingWindow_SelectionPane() >= 0) Export_OfferPrimary(ExportedView());
    else ReadingWindow_SelectionMayHaveEnded();
}
