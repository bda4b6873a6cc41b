// The scroll bar control ("SCROLLBAR"): an arrow box at each end and the
// track between them with the thumb on it.
//
// The bar only reports; its parent moves the position. The pen on an arrow
// sends SB_LINEUP or SB_LINEDOWN, on the track above or below the thumb
// SB_PAGEUP or SB_PAGEDOWN, and lifting it SB_ENDSCROLL. Dragging the thumb
// sends SB_THUMBTRACK with each new position while the thumb follows the
// pen, then SB_THUMBPOSITION with the last one and SB_ENDSCROLL. The mouse
// wheel over the bar sends three line moves a notch and SB_ENDSCROLL. The
// messages are WM_VSCROLL (SBS_VERT) or WM_HSCROLL, sent to the parent with
// the code in the low word of wParam, the position (16 bits) in the high
// word and the bar in lParam.
//
// The position runs from the minimum to the maximum less the page plus one
// (to the maximum when the page is 0). With no room to move the bar shows no
// thumb, and with SIF_DISABLENOSCROLL it also greys its arrows and ignores
// the pen. A page of 0 gives the thumb a fixed size (SM_CYVTHUMB).
//
// FIXME: holding the pen on an arrow or the track moves once; repeating
// needs timers, which the message queue does not have yet.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "gdi/gdi_internal.h"
#include "platform/controls.h"
#include "user/palette.h"
#include "user/window_manager.h"

namespace platform::user {
namespace {

constexpr int WheelLinesPerNotch = 3;
constexpr int MinimumThumb = 8;

enum class Part { None, LineUp, LineDown, PageUp, PageDown, Thumb };

struct ScrollState : ControlState {
    int min = 0;
    int max = 0;
    UINT page = 0;
    int pos = 0;
    bool arrowsDisabled = false;  // SIF_DISABLENOSCROLL with no room to move
    Part pressed = Part::None;
    bool pressedInside = false;
    int trackPos = 0;
    int grab = 0;        // where on the thumb the pen holds it
    int thumbStart = 0;  // while dragging: the thumb's first pixel along the bar
    int wheelRest = 0;   // wheel distance not yet turned into lines
};

// The bar's layout along its length.
struct Geometry {
    int length = 0;
    int thickness = 0;
    int arrow = 0;
    int trackStart = 0;
    int trackEnd = 0;
    int thumbStart = 0;
    int thumbLength = 0;  // 0: no thumb
};

// A scroll bar's state is made when it is created and let go when it is
// destroyed; in between its messages act on it. (The window's user data
// belongs to the program.)
ScrollState* StateOf(HWND w) { return FindControlState<ScrollState>(w); }
bool Vertical(HWND w) { return (w->style & SBS_VERT) != 0; }

int MaxPos(const ScrollState& s) { return std::max(s.min, s.max - std::max(static_cast<int>(s.page) - 1, 0)); }
bool CanMove(const ScrollState& s) { return MaxPos(s) > s.min; }

void Clamp(ScrollState& s)
{
    if (s.max < s.min) s.max = s.min;
    const UINT span = static_cast<UINT>(s.max - s.min) + 1;
    if (s.page > span) s.page = span;
    s.pos = std::clamp(s.pos, s.min, MaxPos(s));
}

Geometry Measure(HWND w, const ScrollState& s)
{
    RECT c;
    GetClientRect(w, &c);
    Geometry g;
    g.length = Vertical(w) ? c.bottom : c.right;
    g.thickness = Vertical(w) ? c.right : c.bottom;
    g.arrow = std::min(g.thickness, g.length / 2);
    g.trackStart = g.arrow;
    g.trackEnd = g.length - g.arrow;
    const int track = g.trackEnd - g.trackStart;
    if (!CanMove(s) || track < MinimumThumb / 2) return g;
    if (s.page == 0) {
        g.thumbLength = std::min(GetSystemMetrics(SM_CYVTHUMB), track);
    } else {
        const long long span = static_cast<long long>(s.max) - s.min + 1;
        g.thumbLength = static_cast<int>(
            std::clamp<long long>(track * static_cast<long long>(s.page) / span, std::min(MinimumThumb, track), track));
    }
    if (s.pressed == Part::Thumb) {
        g.thumbStart = s.thumbStart;
    } else {
        const long long room = track - g.thumbLength;
        g.thumbStart = g.trackStart + static_cast<int>(room * (s.pos - s.min) / (MaxPos(s) - s.min));
    }
    return g;
}

// A rectangle given along the bar (from, to) across its whole thickness.
RECT Span(HWND w, const Geometry& g, int from, int to)
{
    return Vertical(w) ? RECT{0, from, g.thickness, to} : RECT{from, 0, to, g.thickness};
}

Part HitTest(HWND w, const ScrollState& s, POINT p)
{
    const Geometry g = Measure(w, s);
    const int along = Vertical(w) ? p.y : p.x;
    const int across = Vertical(w) ? p.x : p.y;
    if (across < 0 || across >= g.thickness || along < 0 || along >= g.length) return Part::None;
    if (along < g.trackStart) return Part::LineUp;
    if (along >= g.trackEnd) return Part::LineDown;
    if (!g.thumbLength) return Part::None;
    if (along < g.thumbStart) return Part::PageUp;
    if (along >= g.thumbStart + g.thumbLength) return Part::PageDown;
    return Part::Thumb;
}

// Sends a move to the parent. False when the bar went away meanwhile.
bool Notify(HWND w, int code, int pos = 0)
{
    HWND parent = GetParent(w);
    if (parent)
        SendMessageW(parent, Vertical(w) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
                     w->nonClient ? 0 : reinterpret_cast<LPARAM>(w));  // a window's own bar names none
    return IsWindow(w) != FALSE;
}

// An arrow: a triangle four pixels high in the middle of its box, pointing
// away from the track.
void DrawArrow(HDC dc, HWND w, const RECT& box, bool towardStart, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    // The middle in 64 bits: a bar may be as long as an int reaches.
    const int cx = static_cast<int>((int64_t{box.left} + box.right) / 2);
    const int cy = static_cast<int>((int64_t{box.top} + box.bottom) / 2);
    for (int i = 0; i < 4; ++i) {
        const int along = towardStart ? -2 + i : 1 - i;
        RECT r = Vertical(w) ? RECT{cx - i, cy + along, cx + i + 1, cy + along + 1}
                             : RECT{cx + along, cy - i, cx + along + 1, cy + i + 1};
        FillRect(dc, &r, brush);
    }
    DeleteObject(brush);
}

using gdi::FillSolid;

void Paint(HWND w, HDC dc, const ScrollState& s)
{
    const Geometry g = Measure(w, s);
    const bool disabled = s.arrowsDisabled || !IsWindowEnabled(w);
    FillSolid(dc, Span(w, g, g.trackStart, g.trackEnd), palette::Current().face);
    const bool pressedInside = s.pressedInside && s.pressed != Part::None;
    if (pressedInside && s.pressed == Part::PageUp)
        FillSolid(dc, Span(w, g, g.trackStart, g.thumbStart), palette::Current().trackPressed);
    if (pressedInside && s.pressed == Part::PageDown)
        FillSolid(dc, Span(w, g, g.thumbStart + g.thumbLength, g.trackEnd), palette::Current().trackPressed);

    for (bool start : {true, false}) {
        const RECT box = start ? Span(w, g, 0, g.arrow) : Span(w, g, g.trackEnd, g.length);
        const bool down = pressedInside && s.pressed == (start ? Part::LineUp : Part::LineDown);
        FillSolid(dc, box, down ? palette::Current().arrowPressed : palette::Current().arrowFace);
        DrawArrow(dc, w, box, start,
                  disabled ? palette::Current().arrowInkDisabled
                  : down   ? palette::Current().lightInk
                           : palette::Current().arrowInk);
    }
    // A line along the edge that faces the content (left, or top).
    FillSolid(dc, Vertical(w) ? RECT{0, g.trackStart, 1, g.trackEnd} : RECT{g.trackStart, 0, g.trackEnd, 1},
              palette::Current().scrollEdge);
    if (g.thumbLength && !disabled) {
        RECT thumb = Span(w, g, g.thumbStart, g.thumbStart + g.thumbLength);
        if (Vertical(w)) InflateRect(&thumb, -2, 0);
        else InflateRect(&thumb, 0, -2);
        FillSolid(dc, thumb, s.pressed == Part::Thumb ? palette::Current().thumbDragged : palette::Current().thumbFace);
    }
}

void OnPenDown(HWND w, ScrollState& s, POINT p)
{
    if (s.arrowsDisabled) return;
    const Part part = HitTest(w, s, p);
    if (part == Part::None) return;
    const Geometry g = Measure(w, s);  // before the press changes where the thumb is taken from
    s.pressed = part;
    s.pressedInside = true;
    InvalidateRect(w, nullptr, FALSE);
    switch (part) {
    case Part::LineUp: Notify(w, SB_LINEUP); break;
    case Part::LineDown: Notify(w, SB_LINEDOWN); break;
    case Part::PageUp: Notify(w, SB_PAGEUP); break;
    case Part::PageDown: Notify(w, SB_PAGEDOWN); break;
    case Part::Thumb:
        s.thumbStart = g.thumbStart;
        s.grab = (Vertical(w) ? p.y : p.x) - g.thumbStart;
        s.trackPos = s.pos;
        break;
    case Part::None: break;
    }
}

void OnPenMove(HWND w, ScrollState& s, POINT p)
{
    if (s.pressed == Part::None) return;
    if (s.pressed != Part::Thumb) {
        const bool inside = HitTest(w, s, p) == s.pressed;
        if (inside != s.pressedInside) {
            s.pressedInside = inside;
            InvalidateRect(w, nullptr, FALSE);
        }
        return;
    }
    Geometry g = Measure(w, s);
    const int room = g.trackEnd - g.trackStart - g.thumbLength;
    s.thumbStart = std::clamp((Vertical(w) ? p.y : p.x) - s.grab, g.trackStart, g.trackStart + room);
    InvalidateRect(w, nullptr, FALSE);
    const int span = MaxPos(s) - s.min;
    const int pos = room > 0
                        ? s.min + static_cast<int>((static_cast<long long>(s.thumbStart - g.trackStart) * span + room / 2) / room)
                        : s.min;
    if (pos != s.trackPos) {
        s.trackPos = pos;
        Notify(w, SB_THUMBTRACK, pos);
    }
}

void OnPenUp(HWND w, ScrollState& s)
{
    const Part was = s.pressed;
    if (was == Part::None) return;
    s.pressed = Part::None;
    s.pressedInside = false;
    InvalidateRect(w, nullptr, FALSE);
    if (was == Part::Thumb && !Notify(w, SB_THUMBPOSITION, s.trackPos)) return;
    Notify(w, SB_ENDSCROLL);
}

void OnWheel(HWND w, ScrollState& s, int delta)
{
    if (s.arrowsDisabled) return;
    s.wheelRest += delta;
    int lines = 0;
    while (s.wheelRest >= WHEEL_DELTA) {
        s.wheelRest -= WHEEL_DELTA;
        lines -= WheelLinesPerNotch;
    }
    while (s.wheelRest <= -WHEEL_DELTA) {
        s.wheelRest += WHEEL_DELTA;
        lines += WheelLinesPerNotch;
    }
    if (!lines) return;
    for (int i = 0; i < std::abs(lines); ++i)
        if (!Notify(w, lines < 0 ? SB_LINEUP : SB_LINEDOWN)) return;
    Notify(w, SB_ENDSCROLL);
}

int SetInfo(HWND w, ScrollState& s, const SCROLLINFO& info, bool redraw)
{
    if (info.fMask & SIF_RANGE) {
        s.min = info.nMin;
        s.max = info.nMax;
    }
    if (info.fMask & SIF_PAGE) s.page = info.nPage;
    if (info.fMask & SIF_POS) s.pos = info.nPos;
    Clamp(s);
    if (info.fMask & SIF_DISABLENOSCROLL) s.arrowsDisabled = !CanMove(s);
    else if (CanMove(s)) s.arrowsDisabled = false;
    if (redraw) InvalidateRect(w, nullptr, FALSE);
    return s.pos;
}

}  // namespace

LRESULT ScrollBarProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ScrollBarProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        w->control = std::make_unique<ScrollState>();
        // The aligned styles take the system's thickness on the named side
        // of the rectangle given.
        const int thickness = GetSystemMetrics(Vertical(w) ? SM_CXVSCROLL : SM_CYHSCROLL);
        if (Vertical(w) && (w->style & SBS_LEFTALIGN)) w->rect.right = w->rect.left + thickness;
        else if (Vertical(w) && (w->style & SBS_RIGHTALIGN)) w->rect.left = w->rect.right - thickness;
        else if (!Vertical(w) && (w->style & SBS_TOPALIGN)) w->rect.bottom = w->rect.top + thickness;
        else if (!Vertical(w) && (w->style & SBS_BOTTOMALIGN)) w->rect.top = w->rect.bottom - thickness;
        return 0;
    }
    ScrollState* s = StateOf(w);
    if (!s) return DefWindowProcW(w, message, wParam, lParam);
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_DESTROY: w->control.reset(); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        Paint(w, dc, *s);
        EndPaint(w, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN: OnPenDown(w, *s, p); return 0;
    case WM_MOUSEMOVE:
        if (wParam & MK_LBUTTON) OnPenMove(w, *s, p);
        return 0;
    case WM_LBUTTONUP: OnPenUp(w, *s); return 0;
    case WM_MOUSEWHEEL: OnWheel(w, *s, GET_WHEEL_DELTA_WPARAM(wParam)); return 0;
    case WM_ENABLE: InvalidateRect(w, nullptr, FALSE); return 0;
    case SBM_SETSCROLLINFO: {
        const auto* info = reinterpret_cast<const SCROLLINFO*>(lParam);
        if (!info || info->cbSize != sizeof(SCROLLINFO)) return 0;
        return SetInfo(w, *s, *info, wParam != 0);
    }
    case SBM_GETSCROLLINFO: {
        auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!info || info->cbSize != sizeof(SCROLLINFO)) return FALSE;
        if (info->fMask & SIF_RANGE) {
            info->nMin = s->min;
            info->nMax = s->max;
        }
        if (info->fMask & SIF_PAGE) info->nPage = s->page;
        if (info->fMask & SIF_POS) info->nPos = s->pos;
        if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->pressed == Part::Thumb ? s->trackPos : s->pos;
        return (info->fMask & SIF_ALL) ? TRUE : FALSE;
    }
    case SBM_SETPOS: {
        const int old = s->pos;
        SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, static_cast<int>(wParam), 0};
        SetInfo(w, *s, info, lParam != 0);
        return old;
    }
    case SBM_GETPOS: return s->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        const int old = s->pos;
        SCROLLINFO info{sizeof info, SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
        SetInfo(w, *s, info, message == SBM_SETRANGEREDRAW);
        return old;
    }
    case SBM_GETRANGE:
        if (wParam) *reinterpret_cast<int*>(wParam) = s->min;
        if (lParam) *reinterpret_cast<int*>(lParam) = s->max;
        return 0;
    default: return DefWindowProcW(w, message, wParam, lParam);
    }
}

}  // namespace platform::user

using namespace platform::user;

int SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    // FIXME: windows have no horizontal scroll bars of their own.
    if (!IsWindow(window)) return 0;
    if (bar == SB_VERT) return SetOwnVScrollInfo(window, info, redraw);
    if (bar != SB_CTL) return 0;
    return static_cast<int>(SendMessageW(window, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
}

BOOL GetScrollInfo(HWND window, int bar, LPSCROLLINFO info)
{
    if (!IsWindow(window)) return FALSE;
    if (bar == SB_VERT) window = window->ownVScroll;
    else if (bar != SB_CTL) return FALSE;
    if (!IsWindow(window)) return FALSE;
    return static_cast<BOOL>(SendMessageW(window, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
}
