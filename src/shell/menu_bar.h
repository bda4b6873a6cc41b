// The menu bar (a command bar at the top of the window, or the shell's menu
// bar at the bottom of the screen), its two check marks, and the set-up of
// full-screen dialogs.
#pragma once

#include "platform/platform.h"

void CreateMenuBar();
// The menu in which a command is looked up: the sub-menu of the "Go"
// (MenuBarGoButton) or "Bottom" (MenuBarBottomButton) button of the shell
// menu bar, or the command bar's whole menu.
HMENU CommandMenu(int button);
// Sets (set non-zero) or toggles the item's check mark; returns its new state.
int SetMenuCheck(HMENU menu, int set, UINT command, int checked);
int UpdateBookmarkCheck(HWND window, int set);
void UpdateReverseCheck(HWND window, int set);
void InitDialogScreen(HWND dialog, DWORD flags);
