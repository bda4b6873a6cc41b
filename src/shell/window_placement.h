// The main window's size, place and maximised state on the desktop, kept
// between runs under the program's key: WindowLeft, WindowTop, WindowWidth,
// WindowHeight (pixels of the desktop; left and top may be negative, on a
// monitor left of or above the primary one) and WindowMaximized (0 or 1).
#pragma once

#include "platform/platform.h"

// Puts the window where the stored values say; without them (a first start)
// the window stays where the platform opened it. A run without a desktop
// (headless) has no placement and ignores them.
void WindowPlacement_Restore(HWND window);
// Stores the window's placement; writes nothing when it has none.
void WindowPlacement_Save(HWND window);
// The main window's answer to WM_GETMINMAXINFO: the smallest window that
// still reads (the command bar whole and a few rows in each pane), in the
// screen's logical pixels. A stored rectangle is never put back smaller,
// and the desktop lets the user make the window no smaller.
void WindowPlacement_Minimum(MINMAXINFO* info);
