// The pen's press, drag and release in the panes.
//
// A press remembers its pane and point and takes the capture. The pen
// becomes a drag once it moves further than the platform's drag distance
// from the press; from then on every move selects from the caret under
// the press point to the caret under the pen, and a pen above or below the
// pane scrolls it a row a move towards it. A release without a drag is the
// tap it always was, at the press point, except that a tap while there is
// a selection only takes the selection away.
#include "reader/selecting.h"

#include <cstdlib>

#include "reader/paging.h"
#include "reader/panes.h"
#include "reader/reading_window.h"
#include "state/app_state.h"
#include "state/pane_state.h"
#include "view/selection.h"
#include "view/text_view.h"

namespace {

struct Press {
    bool down;
    bool dragging;
    int pane;
    int x;
    int y;
    int anchor;  // the caret under the press point once it is a drag
};
Press press;
// The pane and the top row before the last tap, so that the tap that
// begins a double click can be taken back.
struct LastTap {
    bool any;
    int pane;
    int rowBefore;
};
LastTap lastTap;

// Whether the press going on, or a Shift press just made, changed the
// selection; the release reports it.
bool selectionChanged;

int PointX(LPARAM point) { return static_cast<int16_t>(LOWORD(point)); }
int PointY(LPARAM point) { return static_cast<int16_t>(HIWORD(point)); }

TextView* PaneView(int pane) { return pane == PaneBottom ? paneState.bottomView : appState.topView; }

// The pane under a point, or -1.
int PaneAt(int x, int y)
{
    if (PaneHitTest(appState.topView, x, y)) return PaneTop;
    if (ReadingWindow_BottomShown() && PaneHitTest(paneState.bottomView, x, y)) return PaneBottom;
    return -1;
}

// Scrolls the pane a row towards a pen above or below it.
void ScrollTowards(TextView* view, int pane, int y)
{
    int delta = 0;
    if (y < view->y) delta = -1;
    else if (y >= view->y + view->height) delta = 1;
    if (!delta || TextView_Scroll(view, delta, 0, 1) == ScrollResult::Stayed) return;
    ReadingWindow_SetActivePane(pane);
    RedrawPanes(pane == PaneBottom ? RedrawBottom : RedrawEraseTop | RedrawTop);
    UpdateScrollBar(paneState.currentScrollBar);
}

}  // namespace

bool Selecting_Pressed() { return press.down; }
bool Selecting_Dragging() { return press.down && press.dragging; }

void Selecting_Cancel()
{
    press = Press{};
    selectionChanged = false;
}

void Selecting_PenDown(HWND window, WPARAM keys, LPARAM point)
{
    const int x = PointX(point), y = PointY(point);
    const int pane = PaneAt(x, y);
    TextView* view = pane < 0 ? nullptr : PaneView(pane);
    if ((keys & MK_SHIFT) && view && TextView_HasSelection(view)) {
        // Shift extends the selection from where it began.
        const int caret = TextView_CaretAt(view, x, y);
        if (caret >= 0) ReadingWindow_Select(pane, view->selAnchor, caret);
        ReadingWindow_SetActivePane(pane);
        selectionChanged = true;
        return;
    }
    if (!view) {
        OnTap(window, keys, point);
        return;
    }
    press = Press{true, false, pane, x, y, -1};
    SetCapture(window);
}

void Selecting_PenMove(HWND, WPARAM, LPARAM point)
{
    if (!press.down) return;
    TextView* view = PaneView(press.pane);
    if (!view) {
        Selecting_Cancel();
        return;
    }
    const int x = PointX(point), y = PointY(point);
    if (!press.dragging) {
        if (std::abs(x - press.x) <= GetSystemMetrics(SM_CXDRAG) && std::abs(y - press.y) <= GetSystemMetrics(SM_CYDRAG)) return;
        press.dragging = true;
        press.anchor = TextView_CaretAt(view, press.x, press.y);
        ReadingWindow_SetActivePane(press.pane);
    }
    ScrollTowards(view, press.pane, y);
    const int caret = TextView_CaretAt(view, x, y);
    if (press.anchor >= 0 && caret >= 0) {
        ReadingWindow_Select(press.pane, press.anchor, caret);
        selectionChanged = true;
    }
}

bool Selecting_PenUp(HWND window, WPARAM keys, LPARAM)
{
    const bool changed = selectionChanged;
    selectionChanged = false;
    if (!press.down) return changed;
    const Press ended = press;
    Selecting_Cancel();
    if (GetCapture() == window) ReleaseCapture();
    if (!ended.dragging) {
        // A tap that takes the selection away does only that: it turns no
        // page, so the text just read stays where it is.
        if (ReadingWindow_ClearSelection()) {
            ReadingWindow_SetActivePane(ended.pane);
            lastTap = LastTap{};
            return true;
        }
        const TextView* view = PaneView(ended.pane);
        lastTap = LastTap{view != nullptr, ended.pane, view ? view->topRow : 0};
        OnTap(window, keys, MAKELPARAM(ended.x, ended.y));
    }
    return changed;
}

void Selecting_PenClicks(HWND, LPARAM point, int clicks)
{
    const int x = PointX(point), y = PointY(point);
    const int pane = PaneAt(x, y);
    TextView* view = pane < 0 ? nullptr : PaneView(pane);
    if (!view) return;
    if (lastTap.any && lastTap.pane == pane && view->topRow != lastTap.rowBefore) {
        TextView_Scroll(view, lastTap.rowBefore - view->topRow, 0, 1);
        ReadingWindow_SetActivePane(pane);
        RedrawPanes(pane == PaneBottom ? RedrawBottom : RedrawEraseTop | RedrawTop);
        UpdateScrollBar(paneState.currentScrollBar);
    }
    lastTap = LastTap{};
    const int caret = TextView_CaretAt(view, x, y);
    if (caret < 0) return;
    const SelectedRun run = clicks >= 3 ? TextView_StringAround(view, caret) : TextView_WordAround(view, caret);
    if (run.from >= run.to) return;
    ReadingWindow_SetActivePane(pane);
    ReadingWindow_Select(pane, run.from, run.to);
    selectionChanged = true;
}
