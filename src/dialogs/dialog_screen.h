// The set-up every full-screen dialog shares: the shell's dialog flags and,
// in full screen, the dialog's top edge moved to the top of the screen.
#pragma once

#include "platform/platform.h"

void InitDialogScreen(HWND dialog, DWORD flags);
// The full-screen placement of the main window and full-screen dialogs.
void MoveTopEdgeToZero(HWND window, const RECT& rect);
