// Moving through the text: keys, the scroll bars and taps on the panes, and
// which pane is the active one.
#pragma once

#include "platform/platform.h"

struct TextView;

// What the paging keys do in the active pane: rows (negative up), pages of
// the page step the options give (negative up), its start and its end.
void Paging_Rows(int rows);
void Paging_Pages(int pages);
void Paging_ToStart();
void Paging_ToEnd();
// Escape: the selection taken away, or else full screen left.
void Paging_Escape(HWND window);
// Always 1.
LRESULT OnVScroll(HWND window, WPARAM wParam, HWND bar);
void OnTap(HWND window, WPARAM wParam, LPARAM lParam);
// WM_MOUSEWHEEL (lParam in screen coordinates): the pane under the pointer
// becomes the active one and scrolls WheelRowsPerNotch rows a notch; with
// Ctrl held each notch is a text size step, sent as a command to window.
void OnMouseWheel(HWND window, WPARAM wParam, LPARAM lParam);
int PaneHitTest(const TextView* view, int x, int y);
int TapPage(TextView* view, int x, int y, int paint);
int PageStep(uint32_t mode, const TextView* view);
