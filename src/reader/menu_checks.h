// The check marks of the menu that follow the reading window: the bookmark
// of the current lesson, the Reverse option, full screen, Wide Lines, Justify and the
// split's radio mark.
#pragma once

#include "platform/platform.h"

// The menu in which a command is looked up: the sub-menu of the "Go"
// (MenuBarGoButton) or "Bottom" (MenuBarBottomButton) button of the shell
// menu bar, or the command bar's whole menu.
HMENU CommandMenu(int button);
// Sets (set non-zero) or toggles the item's check mark; returns its new state.
int SetMenuCheck(HMENU menu, int set, UINT command, int checked);
int UpdateBookmarkCheck(int set);
void UpdateReverseCheck(int set);
// Puts the check mark of Full Screen on or off as FullScreen says.
void UpdateFullScreenCheck();
// Puts the check mark of Points on while the points are drawn.
void UpdatePointsCheck();
void UpdateNightCheck();
// Puts the check mark of Wide Lines on or off as appState.WideLines says.
void UpdateWideLinesCheck();
// Puts the check mark of Justify on or off as appState.Justify says.
void UpdateJustifyCheck();
// Puts the radio mark on the split paneState.BottomSection names.
void UpdateSplitCheck();
