// A window's own vertical scroll bar, as SetScrollInfo(window, SB_VERT, ...)
// makes it: a scroll bar control that belongs to the window's frame. It lies
// along the right edge, between the caption and the bottom border, and takes
// its width (SM_CXVSCROLL) from the client area while it is shown, so
// GetClientRect and WM_SIZE report the area beside it. It sends the window
// WM_VSCROLL with the SB_* codes like the control, with lParam 0.
//
// The bar is shown while its range leaves room to move (or SIF_DISABLENOSCROLL
// asks for it) and hidden otherwise; each change of that kind resizes the
// client area and sends WM_SIZE.
#include "gdi/gdi_internal.h"
#include "platform/controls.h"
#include "user/window_manager.h"

namespace platform::user {
namespace {

bool RoomToMove(HWND bar)
{
    SCROLLINFO now{sizeof now, SIF_ALL, 0, 0, 0, 0, 0};
    SendMessageW(bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&now));
    const int page = static_cast<int>(now.nPage);
    return now.nMax - std::max(page - 1, 0) > now.nMin;
}

HWND MakeBar(HWND window)
{
    HWND bar =
        CreateWindowExW(0, u"SCROLLBAR", nullptr, WS_CHILD | SBS_VERT, 0, 0, 0, 0, window, nullptr, window->instance, nullptr);
    if (!bar) return nullptr;
    bar->nonClient = true;
    window->ownVScroll = bar;
    return bar;
}

}  // namespace

void LayoutOwnScrollBar(HWND window)
{
    HWND bar = window->ownVScroll;
    if (!IsWindow(bar)) return;
    const RECT c = ClientRectInWindow(window);
    const int width = GetSystemMetrics(SM_CXVSCROLL);
    const int left = HasOwnVScroll(window) ? c.right : c.right - width;
    bar->rect = RECT{left, c.top, left + width, c.bottom};
    gdi::GeometryChanged();
    if (bar->style & WS_VISIBLE) InvalidateWhole(bar, true);
}

int SetOwnVScrollInfo(HWND window, const SCROLLINFO* info, BOOL redraw)
{
    if (!info || info->cbSize != sizeof(SCROLLINFO)) return 0;
    HWND bar = IsWindow(window->ownVScroll) ? window->ownVScroll : MakeBar(window);
    if (!bar) return 0;
    const int pos = static_cast<int>(SendMessageW(bar, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
    if (!IsWindow(window) || !IsWindow(bar)) return pos;
    const bool show = RoomToMove(bar) || (info->fMask & SIF_DISABLENOSCROLL);
    if (show == HasOwnVScroll(window)) return pos;

    const RECT oldArea = WindowRectOnScreen(bar);
    if (show) {
        bar->style |= WS_VISIBLE;
        window->style |= WS_VSCROLL;
    } else {
        bar->style &= ~static_cast<DWORD>(WS_VISIBLE);
        window->style &= ~static_cast<DWORD>(WS_VSCROLL);
    }
    LayoutOwnScrollBar(window);
    gdi::GeometryChanged();
    if (IsShown(window)) {
        InvalidateWhole(window, true);
        if (!show) ExposeScreenArea(oldArea);
    }
    RECT c;
    GetClientRect(window, &c);
    SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
    return pos;
}

}  // namespace platform::user
