// Moving through the text: keys, the scroll bars and taps on the panes, and
// which pane is the active one.
#pragma once

#include "platform/platform.h"

struct TextView;

// 0 for the keys acted on, 1 for every other key.
LRESULT OnKeyDown(HWND window, WPARAM key);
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
