// Full screen on and off. The close box is the bar's last item (adornments
// stay at the end), so the one added here is the one taken away; a bar made
// anew has none until it is added again.
#include "shell/full_screen.h"

#include "dialogs/dialog_screen.h"
#include "state/app_state.h"
#include "state/shell_switches.h"

namespace {

// The command bar that carries the close box put there, or none.
HWND closeBoxBar;

}  // namespace

void FullScreen_FindTaskBar()
{
    if (taskBarWindow) return;
    taskBarWindow = FindWindowW(u"HHTaskBar", u"");
    taskBarWasVisible = taskBarWindow && IsWindowVisible(taskBarWindow);
}

void FullScreen_GiveBackTaskBar()
{
    if (taskBarWindow && taskBarWasVisible) ShowWindow(taskBarWindow, SW_SHOW);
    taskBarWindow = nullptr;
    taskBarWasVisible = false;
}

void FullScreen_AddCloseBox()
{
    // Adding it twice adds one.
    HWND bar = appState.menuBar;
    closeBoxBar = bar && !appState.MenuBarOnBottom && CommandBar_AddAdornments(bar, 0, 0) ? bar : nullptr;
}

void FullScreen_RemoveCloseBox()
{
    HWND bar = closeBoxBar;
    closeBoxBar = nullptr;
    if (!bar || bar != appState.menuBar || !IsWindow(bar)) return;
    const LRESULT items = SendMessageW(bar, TB_BUTTONCOUNT, 0, 0);
    if (items > 0) SendMessageW(bar, TB_DELETEBUTTON, static_cast<WPARAM>(items - 1), 0);
}

void FullScreen_Enter(HWND window)
{
    FullScreen_FindTaskBar();
    if (taskBarWindow) ShowWindow(taskBarWindow, SW_HIDE);
    RECT rect;
    GetWindowRect(window, &rect);
    SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
    MoveTopEdgeToZero(window, rect);
    FullScreen_AddCloseBox();
}

void FullScreen_Leave(HWND window)
{
    SHFullScreen(window, SHFS_SHOWTASKBAR | SHFS_HIDESIPBUTTON);
    FullScreen_RemoveCloseBox();
    FullScreen_GiveBackTaskBar();
}
