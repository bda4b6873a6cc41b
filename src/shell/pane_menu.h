// The pane's context menu: Copy, Copy Lesson, Search for Selection,
// Bookmark and Select All, opened by the right button on a pane or by
// Shift+F10 and the Menu key at the active pane.
#pragma once

#include "platform/platform.h"

// Opens the menu for the pane under the client point x, y (nothing when no
// pane is there), makes that pane active and carries out the chosen item.
void PaneMenu_OpenAt(HWND window, int x, int y);
// Opens it at the active pane's top corner on the reading side.
void PaneMenu_OpenAtActivePane(HWND window);
