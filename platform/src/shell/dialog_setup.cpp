// Dialog set-up: the shell sizes a dialog to the screen and gives it the
// caption's OK button ("Done"), which the window manager draws in the frame
// and which sends IDOK to the dialog.
//
// The screen has no task bar, so a dialog sized to the screen starts at its
// top edge; when the screen changes size (a script's size line, the window
// resized on the desktop) the dialog is sized to it again. SHIDIF_SIZEDLG alone leaves the strip of a menu bar free at the
// bottom; with SHIDIF_SIZEDLGFULLSCREEN or SHIDIF_FULLSCREENNOMENUBAR the
// dialog takes the whole screen. SHIDIF_SIPDOWN has nothing to do, as there
// is no input panel.
#include "platform/shell.h"
#include "user/toolbar.h"
#include "user/window_manager.h"

using namespace platform::user;

BOOL SHInitDialog(PSHINITDLGINFO info)
{
    if (!info || !(info->dwMask & SHIDIM_FLAGS) || !IsWindow(info->hDlg)) return FALSE;
    HWND dialog = info->hDlg;
    const DWORD flags = info->dwFlags;
    if (flags & SHIDIF_DONEBUTTON) {
        dialog->exStyle |= WS_EX_CAPTIONOKBTN;
        InvalidateWhole(dialog, false);
    }
    if (flags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR)) {
        const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        const bool whole = (flags & (SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR)) != 0;
        // The dialog follows later changes of the screen's size the same way
        // (ScreenResized), with a WM_SIZE each time.
        dialog->fitsScreen = true;
        dialog->screenGap = whole ? 0 : ButtonBar::Height;
        MoveWindow(dialog, 0, 0, sw, sh - dialog->screenGap, TRUE);
    }
    return TRUE;
}
