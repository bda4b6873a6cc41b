// The main window's procedure: it builds the menu bar and the panes, hands
// painting, sizing, scroll bars and taps to the reading window, hands
// commands and keys to the command table (shell/commands), re-applies the full-screen state on activation,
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
#include "shell/commands.h"
#include "shell/full_screen.h"
#include "shell/menu_bar.h"
#include "shell/pane_menu.h"
#include "shell/settings.h"
#include "shell/window_placement.h"
#include "state/app_state.h"
#include "state/colours.h"
#include "state/registry_values.h"
#include "state/resource_ids.h"
#include "state/safe_alloc.h"
#include "state/shell_switches.h"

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

int DoCommand(HWND window, WPARAM wParam) { return Commands_Run(window, LOWORD(wParam)) ? 0 : 1; }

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
    case WM_KEYDOWN: return Commands_KeyDown(window, wParam);
    case WM_COMMAND:
        if (DoCommand(window, wParam) == 1) return DefWindowProcW(window, message, wParam, lParam);
        return 0;
    case WM_VSCROLL: return OnVScroll(window, wParam, reinterpret_cast<HWND>(lParam));
    case WM_LBUTTONDOWN: Selecting_PenDown(window, wParam, lParam); return 0;
    case WM_MOUSEMOVE: Selecting_PenMove(window, wParam, lParam); return 0;
    case WM_LBUTTONUP:
        if (Selecting_PenUp(window, wParam, lParam)) Commands_OfferSelection();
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
