// The two panes of the reading window: creation, placement, painting and
// the scroll bars that show each pane's position.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "state/pane_state.h"

struct TextView;

// Passed to OnSize instead of a size: lay the panes out again at the last size.
constexpr LPARAM ReuseLastSize = static_cast<LPARAM>(0xBAADF00Du);

// Redraw flags of PaintPanes and RedrawPanes; other bits are ignored.
constexpr int RedrawTop = 1;
constexpr int RedrawBottom = 2;
constexpr int RedrawEraseTop = 0x100;
// The flag sets the window asks for: both panes, the top one erased. A
// paint message, a lesson change and the Reverse option pass the first, a
// new split the second, whose extra bit nothing reads.
constexpr int RedrawAll = 0x1FF;
constexpr int RedrawAllAfterSplit = 0x3FF;

int CreatePanes(HWND window);
void CreateBottomPane(HWND window, HDC dc, RECT box);
int BottomPaneHeight(int height);
void LayoutPanes(int& width, int& height);
void OnSize(LPARAM size);
void PaintPanes(HDC dc, HWND window, int flags);
// Paints the panes in the reading window at once, outside a paint cycle.
void RedrawPanes(int flags);
void PaintBottomPane(HDC dc);
// The active pane's mark: a one-pixel column in blue along the active
// pane's edge beside its scroll bar, the other pane's edge in its ground.
// Only while both panes are shown; it covers the column and moves nothing.
void PaintActiveMarkOn(HDC dc);
// The same at once, outside a paint cycle.
void PaintActiveMark();

// Both panes' text across their whole width (wide not 0) or in the
// reading column of a wide pane, each laid out again where that changes
// it, keeping its top line, and painted.
void Panes_SetWideLines(int wide);
// Both panes' right-to-left paragraphs justified (justify not 0) or ragged,
// each laid out again keeping the line at its top, and drawn again.
void Panes_SetJustify(int justify);

// The colour a pane's text stands on: white above, the light cyan of the
// commentary below.
COLORREF PanePaper(bool bottom);
// Sets bar's range and position from view (the top view when view is null).
void UpdateScrollBarOf(HWND bar, const TextView* view);
// The same from the active view.
void UpdateScrollBar(HWND bar);
// Both bars from their own panes.
void UpdateScrollBars();

// The device context the panes were created with; given back at WM_DESTROY.
HDC PanesDc();
void ReleasePanesDc();
