#include "dialogs/dialog_screen.h"

#include "state/shell_switches.h"

// Moves the window's top edge to 0 and leaves its bottom edge where rect had
// it: the rectangle's right and bottom are passed as width and height, as the
// full-screen set-up has always done.
void MoveTopEdgeToZero(HWND window, const RECT& rect) { MoveWindow(window, rect.left, 0, rect.right, rect.bottom, FALSE); }

void InitDialogScreen(HWND dialog, DWORD flags)
{
    SHINITDLGINFO info = {};
    info.dwMask = SHIDIM_FLAGS;
    info.hDlg = dialog;
    info.dwFlags = flags | (FullScreen ? 0 : SHIDIF_DONEBUTTON);
    SHInitDialog(&info);
    if (FullScreen) {
        RECT rect;
        GetWindowRect(dialog, &rect);
        MoveTopEdgeToZero(dialog, rect);
    }
}
