// Moving through the text: what the paging keys do (the command table binds
// the keys), scroll bars, taps and the wheel. Keys and taps act on the
// active pane (the top one until the user taps, scrolls or wheels the
// other, or Tab moves to it); Escape takes the selection away or else
// leaves full screen. A tap pages back in one half of a pane and forward in the other,
// by a page less one row or by half a page as the options say. The wheel scrolls the pane under the pointer by
// rows, never by a page; with Ctrl held it changes the text size.
#include "reader/paging.h"

#include <cstdlib>

#include "reader/lesson_navigation.h"
#include "reader/panes.h"
#include "reader/reading_window.h"
#include "state/app_state.h"
#include "state/resource_ids.h"
#include "state/shell_switches.h"
#include "view/text_view.h"

namespace {

bool Held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

void ScrollActive(int delta)
{
    TextView* view = ReadingWindow_ActiveView();
    if (TextView_Scroll(view, delta, 0, 1) != ScrollResult::Stayed)
        RedrawPanes(view == appState.topView ? RedrawEraseTop | RedrawTop : RedrawEraseTop | RedrawBottom);
    UpdateScrollBar(paneState.currentScrollBar);
}

}  // namespace

int PageStep(uint32_t mode, const TextView* view)
{
    const int shown = view ? view->rowsShown : 0;
    if (mode == 2 || mode == 4) return shown / 2;
    return shown - 1;
}

void Paging_Rows(int rows) { ScrollActive(rows); }

void Paging_Pages(int pages) { ScrollActive(pages * PageStep(KeyPageMode(appState.Flags), ReadingWindow_ActiveView())); }

void Paging_ToStart()
{
    const TextView* view = ReadingWindow_ActiveView();
    const int row = view ? view->topRow : 0;
    ScrollActive(row ? -row : -PageStep(KeyPageMode(appState.Flags), view));
}

void Paging_ToEnd()
{
    const TextView* view = ReadingWindow_ActiveView();
    const int last = view ? view->maxTopRow : 0;
    ScrollActive(last ? last : PageStep(KeyPageMode(appState.Flags), view));
}

void Paging_Escape(HWND window)
{
    // A selection goes first; the next Escape leaves full screen.
    if (ReadingWindow_ClearSelection()) return;
    if (FullScreen) SendMessageW(window, WM_COMMAND, MAKEWPARAM(CommandFullScreen, 0), 0);
}

LRESULT OnVScroll(HWND window, WPARAM wParam, HWND bar)
{
    const int code = LOWORD(wParam);
    const int pos = static_cast<int16_t>(HIWORD(wParam));
    TextView* view;
    int flags;
    if (bar && bar == paneState.bottomScrollBar) {
        ReadingWindow_SetActivePane(PaneBottom);
        flags = RedrawTop | RedrawBottom;
    } else {
        ReadingWindow_SetActivePane(PaneTop);
        flags = RedrawEraseTop | RedrawTop;
    }
    view = paneState.activeView;
    int delta = 0;
    if (view) {
        switch (code) {
        case SB_LINEUP: delta = -1; break;
        case SB_LINEDOWN: delta = 1; break;
        case SB_PAGEUP: delta = 1 - view->rowsShown; break;
        case SB_PAGEDOWN: delta = view->rowsShown - 1; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: delta = pos - view->topRow; break;
        case SB_TOP: delta = -view->topRow; break;
        // The bottom of the bar moves one row, like a line down.
        case SB_BOTTOM: delta = 1; break;
        default: delta = 0; break;
        }
    }
    if (delta && TextView_Scroll(view, delta, 0, 1) != ScrollResult::Stayed) RedrawPanes(flags);
    DefWindowProcW(window, WM_VSCROLL, wParam, reinterpret_cast<LPARAM>(bar));
    if (delta) UpdateScrollBar(paneState.currentScrollBar);
    return 1;
}

int PaneHitTest(const TextView* view, int x, int y)
{
    if (!view) return 0;
    const int g = appState.SurroundingGutter;
    return view->x - g <= x && x <= view->x + view->width + g && view->y - g <= y && y <= view->y + view->height;
}

int TapPage(TextView* view, int x, int y, int paint)
{
    if (!PaneHitTest(view, x, y)) return 0;
    ReadingWindow_SetActivePane(view == paneState.bottomView ? PaneBottom : PaneTop);
    if (!(appState.Flags & FlagTapPaging)) return 0;
    int c, middle;
    if (appState.Flags & FlagTapHalvesVertical) {
        c = y;
        middle = view->y + view->height / 2;
    } else {
        c = x;
        middle = view->x + view->width / 2;
    }
    const int p = std::abs(PageStep(TapPageMode(appState.Flags), view));
    TextView_Scroll(view, c < middle ? -p : p, paint, 1);
    UpdateScrollBar(paneState.currentScrollBar);
    return 1;
}

void OnMouseWheel(HWND window, WPARAM wParam, LPARAM lParam)
{
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    if (Held(VK_CONTROL)) {
        // A notch away from the user makes the text bigger.
        const int steps = WheelTurn_Steps(readingWindow.wheel, WheelTextSize, delta, 1);
        for (int i = 0; i < std::abs(steps) && IsWindow(window); ++i)
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(steps < 0 ? CommandTextBigger : CommandTextSmaller, 0), 0);
        return;
    }
    POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    ScreenToClient(window, &p);
    TextView* view = nullptr;
    int pane = PaneTop;
    if (PaneHitTest(appState.topView, p.x, p.y)) {
        view = appState.topView;
    } else if (ReadingWindow_BottomShown() && PaneHitTest(paneState.bottomView, p.x, p.y)) {
        view = paneState.bottomView;
        pane = PaneBottom;
    }
    if (!view) return;
    ReadingWindow_SetActivePane(pane);
    const int rows = WheelTurn_Steps(readingWindow.wheel, pane, delta, WheelRowsPerNotch);
    if (rows) ScrollActive(rows);
}

void OnTap(HWND, WPARAM, LPARAM lParam)
{
    if (!appState.topView) return;
    const int x = LOWORD(lParam), y = HIWORD(lParam);
    if (!TapPage(appState.topView, x, y, 1) && TapPage(paneState.bottomView, x, y, 0)) RedrawPanes(RedrawBottom);
}
