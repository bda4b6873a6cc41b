// Selecting with the pen: a press and a drag in a pane select from the
// press point to the pen, a press without a drag is a tap that turns the
// page, and a press with Shift extends the pane's selection to the pen.
//
// The reading window gets the pen's messages in its client coordinates;
// the press holds the pen capture until it is let go or the capture is
// taken away, so a drag that leaves the window still ends here, and a
// window that goes in the middle of a drag leaves nothing behind.
#pragma once

#include "platform/platform.h"

// WM_LBUTTONDOWN, WM_MOUSEMOVE and WM_LBUTTONUP of the reading window.
void Selecting_PenDown(HWND window, WPARAM keys, LPARAM point);
void Selecting_PenMove(HWND window, WPARAM keys, LPARAM point);
// The release says whether the press made or changed the selection.
bool Selecting_PenUp(HWND window, WPARAM keys, LPARAM point);
// WM_LBUTTONDBLCLK (clicks 2) selects the word under the pen and
// WM_LBUTTONTRIPLECLK (clicks 3) its whole record; the page the series'
// first click turned is turned back.
void Selecting_PenClicks(HWND window, LPARAM point, int clicks);
// WM_CAPTURECHANGED and WM_DESTROY: a press in progress ends without a tap.
void Selecting_Cancel();
// Whether a press is in progress, and whether it has become a drag.
bool Selecting_Pressed();
bool Selecting_Dragging();
