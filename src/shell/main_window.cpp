// The main window's procedure: it builds the menu bar and the panes, hands
// painting, sizing, keys, scroll bars and taps to the reading window, turns
// menu, toolbar and shortcut commands into actions (the text size, full
// screen and Wide Lines among them), re-applies the full-screen state on activation,
// closes itself on a few requests from outside and switches to a book
// another start hands over.
#include "shell/main_window.h"

#include <cstdlib>

#include "chooser/bookmarks.h"
#include "dialogs/about_dialog.h"
#include "dialogs/chooser_dialog.h"
#include "dialogs/dialog_screen.h"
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
#include "reader/selecting.h"
#include "shell/books.h"
#include "shell/full_screen.h"
#include "shell/menu_bar.h"
#include "shell/pane_menu.h"
#include "shell/settings.h"
#include "shell/window_placement.h"
#include "state/app_state.h"
#include "state/colours.h"
#include "state/resource_ids.h"
#include "state/safe_alloc.h"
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
void ExportActivePane(HWND window, int append)
{
    if (ExportSelection(ExportedView(), append) == PlainTextOverflow)
        MessageBoxW(window, PlainTextOverflowMessage, nullptr, MB_OK);
}

// The selection a press has left is offered to the desktop; a press that
// left none (a drag back to where it began) ends the offer.
void OfferSelection()
{
    if (ReadingWindow_SelectionPane() >= 0) Export_OfferPrimary(ExportedView());
    else ReadingWindow_SelectionMayHaveEnded();
}

}  // namespace

void RegisterMainClass(HINSTANCE instance, LPCWSTR className)
{
    WNDCLASSW windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = &MainWndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(ProgramIconResource));
    windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
}

void OnCreate(HWND window)
{
    appState.mainWindow = window;
    // The book is named before anything of it is loaded (and any error box
    // about it shows).
    Books_ShowTitle(window);
    CreateMenuBar();
    CreatePanes(window);
}

int DoCommand(HWND window, WPARAM wParam)
{
    const int command = LOWORD(wParam);
    switch (command) {
    case CommandNextArticle: NextArticle(window); return 0;
    case CommandPreviousArticle: PreviousArticle(window); return 0;
    case CommandReverse:
        UpdateReverseCheck(0);
        RedrawPanes(RedrawAll);
        return 0;
    case CommandBookmark:
        Bookmarks_Toggle(Bookmarks_Contains());
        UpdateBookmarkCheck(1);
        return 0;
    case CommandSplitNone:
    case CommandSplitHalf:
    case CommandSplitThird:
    case CommandSplitQuarter:
    case CommandSplitTwoThirds:
    case CommandSplitThreeQuarters: ReadingWindow_ChangeSplit(command - CommandSplitBase); return 0;
    case CommandExit: DestroyWindow(window); return 0;
    case CommandCopy:
    case CommandAppend: ExportActivePane(appState.mainWindow, command == CommandAppend); return 0;
    case CommandSelectAll:
        ReadingWindow_SelectAll(ReadingWindow_ActiveView() == paneState.bottomView ? PaneBottom : PaneTop);
        OfferSelection();
        return 0;
    case CommandCopyLesson:
        if (ExportLesson(ReadingWindow_ActiveView(), 0) == PlainTextOverflow)
            MessageBoxW(appState.mainWindow, PlainTextOverflowMessage, nullptr, MB_OK);
        return 0;
    case CommandSearchSelection: ReadingWindow_SearchSelection(appState.mainWindow); return 0;
    case CommandSearchAgain: SearchAgain(appState.mainWindow); return 0;
    case CommandFont: {
        const int32_t commentaryBefore = paneState.commentarySize;
        if (FontDialog_OpenForPanes(appState.mainWindow, &appState.font, &paneState.commentarySize,
                                    appState.sizeFromDesktop != 0) == IDOK &&
            IsWindow(window)) {
            appState.sizeFromDesktop = 0;
            if (paneState.commentarySize != commentaryBefore)
                Setting_Write(SettingId::CommentarySize, static_cast<uint32_t>(paneState.commentarySize));
            // A size chosen is the one Ctrl+0 goes back to from now on.
            appState.sizeStepped = 0;
            ApplyFontToPanes(window);
        }
        return 0;
    }
    case CommandTextBigger:
    case CommandTextSmaller:
    case CommandTextNormal: ChangeTextSize(window, command); return 0;
    case CommandFullScreen: ToggleFullScreen(window); return 0;
    case CommandPoints: TogglePoints(window); return 0;
    case CommandNight: ToggleNight(); return 0;
    case CommandWideLines: ToggleWideLines(); return 0;
    case CommandJustify: ToggleJustify(); return 0;
    case CommandAbout: AboutBox_Open(window); return 0;
    case CommandCheckForUpdates: CheckForUpdates(appState.mainWindow); return 0;
    case CommandSearch: SearchFromDialog(window); return 0;
    case CommandIndexAlias:
    case CommandIndex: {
        const uint16_t current = appState.Lesson;
        const uint16_t chosen = ChooseSection(appState.instance, appState.mainWindow, current, &appState.font);
        if (chosen != 0 && chosen != current) GoToLesson(window, chosen);
        return 0;
    }
    default: return 1;
    }
}

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        OnCreate(window);
        UpdateReverseCheck(1);
        UpdateBookmarkCheck(1);
        UpdateFullScreenCheck();
        UpdatePointsCheck();
        UpdateNightCheck();
        UpdateWideLinesCheck();
        UpdateJustifyCheck();
        return 0;
    case WM_DESTROY:
        Selecting_Cancel();
        ReleasePanesDc();
        DestroyWindow(appState.menuBar);
        appState.menuBar = nullptr;
        SaveSettings();
        return 0;
    case OutOfMemoryMessage: Settings_SaveIfOutOfMemory(); return 0;
    case WM_SIZE: OnSize(lParam); return 0;
    case WM_GETMINMAXINFO: WindowPlacement_Minimum(reinterpret_cast<MINMAXINFO*>(lParam)); return 0;
    case WM_ACTIVATE:
        if (IgnoreActivate) return DefWindowProcW(window, message, wParam, lParam);
        if (LOWORD(wParam) != WA_INACTIVE)
            SHFullScreen(window, FullScreen ? SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON : SHFS_HIDESIPBUTTON);
        return 0;
    case WM_PAINT: PaintPanes(reinterpret_cast<HDC>(wParam), window, RedrawAll); return 0;
    case WM_SETTINGCHANGE: {
        SHACTIVATEINFO info = {};
        info.cbSize = sizeof info;
        SHHandleWMSettingChange(window, wParam, lParam, &info);
        return 0;
    }
    case WM_WINDOWPOSCHANGED: {
        // The shell closes the reader by repositioning it with SWP_NOACTIVATE
        // and one of the high flag bits set.
        const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (position && (position->flags & 0xFFFF0000u) && (position->flags & SWP_NOACTIVATE)) DestroyWindow(window);
        return 0;
    }
    case WM_CLOSEPROGRAM: DestroyWindow(window); return 0;
    case WM_COPYDATA: return Books_OnCopyData(window, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case BookSwitchMessage: Books_Switch(window); return 0;
    case WM_HELP: AboutBox_Open(window); return 0;
    case WM_KEYDOWN:
        // The Menu key and Shift+F10 open the active pane's context menu.
        if (wParam == VK_APPS || (wParam == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000))) {
            PaneMenu_OpenAtActivePane(window);
            return 0;
        }
        return OnKeyDown(window, wParam);
    case WM_COMMAND:
        if (DoCommand(window, wParam) == 1) return DefWindowProcW(window, message, wParam, lParam);
        return 0;
    case WM_VSCROLL: return OnVScroll(window, wParam, reinterpret_cast<HWND>(lParam));
    case WM_LBUTTONDOWN: Selecting_PenDown(window, wParam, lParam); return 0;
    case WM_MOUSEMOVE: Selecting_PenMove(window, wParam, lParam); return 0;
    case WM_LBUTTONUP:
        if (Selecting_PenUp(window, wParam, lParam)) OfferSelection();
        return 0;
    case WM_LBUTTONDBLCLK: Selecting_PenClicks(window, lParam, 2); return 0;
    case WM_LBUTTONTRIPLECLK: Selecting_PenClicks(window, lParam, 3); return 0;
    case WM_CAPTURECHANGED: Selecting_Cancel(); return 0;
    case WM_RBUTTONUP:
        PaneMenu_OpenAt(window, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
        return 0;
    case WM_MOUSEWHEEL: OnMouseWheel(window, wParam, lParam); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}
