// Painting: invalid areas, WM_PAINT, the non-client frame, the visible
// region of each window, and hit testing of screen points.
//
// A window's visible region is its client area, cut to its ancestors' client
// areas, less every shown window stacked above it or above one of its
// ancestors and less its own shown children. Device contexts ask for it
// through the geometry query, so drawing never reaches a covered pixel.
#include <algorithm>

#include "backend/screen.h"
#include "gdi/gdi_internal.h"
#include "user/palette.h"
#include "user/window_manager.h"

namespace platform::user {
namespace {

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Intersection(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (Empty(r)) return RECT{0, 0, 0, 0};
    return r;
}

RECT Bounds(const RECT& a, const RECT& b)
{
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Removes r from every rectangle of the region.
void Subtract(std::vector<RECT>& region, const RECT& r)
{
    if (Empty(r)) return;
    std::vector<RECT> out;
    for (const RECT& a : region) {
        RECT i = Intersection(a, r);
        if (Empty(i)) {
            out.push_back(a);
            continue;
        }
        if (a.top < i.top) out.push_back(RECT{a.left, a.top, a.right, i.top});
        if (i.bottom < a.bottom) out.push_back(RECT{a.left, i.bottom, a.right, a.bottom});
        if (a.left < i.left) out.push_back(RECT{a.left, i.top, i.left, i.bottom});
        if (i.right < a.right) out.push_back(RECT{i.right, i.top, a.right, i.bottom});
    }
    region.swap(out);
}

void AddInvalid(HWND w, const RECT& clientArea, bool erase)
{
    if (Empty(clientArea)) return;
    w->invalidRect = w->invalid ? Bounds(w->invalidRect, clientArea) : clientArea;
    w->invalid = true;
    w->erase = w->erase || erase;
}

// Invalidates the part of a screen area inside w and its descendants.
void ExposeTree(HWND w, const RECT& area)
{
    if (!(w->style & WS_VISIBLE)) return;
    RECT wr = WindowRectOnScreen(w);
    if (Empty(Intersection(wr, area))) return;
    if (HasFrame(w)) w->frameDirty = true;
    RECT c = ClientRectOnScreen(w);
    RECT i = Intersection(c, area);
    if (!Empty(i)) {
        OffsetRect(&i, -c.left, -c.top);
        AddInvalid(w, i, true);
    }
    for (HWND child : w->children) ExposeTree(child, area);
}

bool VisibleRegion(HWND w, std::vector<RECT>& region, RECT clientOnScreen)
{
    region.clear();
    if (!IsShown(w)) return false;
    RECT visible = clientOnScreen;
    for (HWND level = w; level->parent; level = level->parent)
        visible = Intersection(visible, level->nonClient ? WindowRectOnScreen(level->parent) : ClientRectOnScreen(level->parent));
    if (backend::Screen* s = gdi::CurrentScreen()) visible = Intersection(visible, RECT{0, 0, s->width(), s->height()});
    if (Empty(visible)) return true;
    region.push_back(visible);
    for (HWND level = w; level; level = level->parent) {
        const auto& sib = level->parent ? level->parent->children : TopLevelWindows();
        for (HWND s : sib) {
            if (s == level) break;
            if (s->style & WS_VISIBLE) Subtract(region, WindowRectOnScreen(s));
        }
    }
    for (HWND c : w->children)
        if (c->style & WS_VISIBLE) Subtract(region, WindowRectOnScreen(c));
    return true;
}

bool GeometryQuery(HWND window, gdi::WindowGeometry& out)
{
    if (!IsWindow(window)) return false;
    RECT c = ClientRectOnScreen(window);
    out.origin = POINT{c.left, c.top};
    return VisibleRegion(window, out.visible, c);
}

HWND FindPaintable(HWND w)
{
    if (!(w->style & WS_VISIBLE)) return nullptr;
    if (w->frameDirty || w->invalid) return w;
    for (HWND c : w->children)
        if (HWND p = FindPaintable(c)) return p;
    return nullptr;
}

// A shown child of the frame (the window's own scroll bar) under p.
HWND NonClientChildAt(HWND w, POINT p)
{
    for (HWND child : w->children) {
        if (!child->nonClient || !(child->style & WS_VISIBLE)) continue;
        RECT r = WindowRectOnScreen(child);
        if (PtInRect(&r, p)) return (child->style & WS_DISABLED) ? nullptr : child;
    }
    return nullptr;
}

// A static control takes no pen input unless it asks for it (SS_NOTIFY):
// the pen reaches the window beneath it, its parent, as on the platform.
bool PenPassesThrough(HWND w)
{
    static const std::u16string name = u"STATIC";
    if (w->className.size() != name.size() || (w->style & SS_NOTIFY)) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t c = w->className[i];
        if ((c >= u'a' && c <= u'z' ? c - 32 : c) != name[i]) return false;
    }
    return true;
}

HWND ChildAt(HWND w, POINT p)
{
    RECT c = ClientRectOnScreen(w);
    if (!PtInRect(&c, p)) {
        if (HWND bar = NonClientChildAt(w, p)) return bar;
        return w;
    }
    for (HWND child : w->children) {
        if (!(child->style & WS_VISIBLE) || PenPassesThrough(child)) continue;
        RECT r = WindowRectOnScreen(child);
        if (PtInRect(&r, p)) return (child->style & WS_DISABLED) ? nullptr : ChildAt(child, p);
    }
    return w;
}

}  // namespace

void ExposeScreenArea(const RECT& area)
{
    for (HWND w : TopLevelWindows()) ExposeTree(w, area);
}

void InvalidateWhole(HWND w, bool erase)
{
    if (HasFrame(w)) w->frameDirty = true;
    RECT r;
    GetClientRect(w, &r);
    AddInvalid(w, r, erase);
}

HWND NextWindowToPaint()
{
    for (HWND w : TopLevelWindows())
        if (HWND p = FindPaintable(w)) return p;
    return nullptr;
}

void PaintFrame(HWND w)
{
    w->frameDirty = false;
    if (!HasFrame(w) || !IsShown(w)) return;
    // The frame is drawn through a context of the parent area, clipped to
    // the window's whole rectangle minus what covers it.
    gdi::WindowGeometry g;
    RECT wr = WindowRectOnScreen(w);
    VisibleRegion(w, g.visible, wr);
    RECT client = ClientRectOnScreen(w);
    Subtract(g.visible, client);
    backend::Screen* screen = gdi::CurrentScreen();
    if (!screen) return;
    uint32_t* px = screen->pixels();
    const int sw = screen->deviceWidth();
    auto fill = [&](RECT r, uint32_t color) {
        for (const RECT& v : g.visible) {
            RECT i = Intersection(r, v);
            if (Empty(i)) continue;
            i = gdi::ScreenDeviceRect(i);
            for (LONG y = i.top; y < i.bottom; ++y)
                std::fill(px + static_cast<size_t>(y) * sw + i.left, px + static_cast<size_t>(y) * sw + i.right, color);
            gdi::MarkDirty(i);
        }
    };
    const uint32_t border = gdi::ToPixel(palette::Current().ink), captionColor = gdi::ToPixel(palette::Current().selection);
    fill(RECT{wr.left, wr.top, wr.right, wr.top + BorderWidth}, border);
    fill(RECT{wr.left, wr.bottom - BorderWidth, wr.right, wr.bottom}, border);
    fill(RECT{wr.left, wr.top, wr.left + BorderWidth, wr.bottom}, border);
    fill(RECT{wr.right - BorderWidth, wr.top, wr.right, wr.bottom}, border);
    if ((w->style & WS_CAPTION) != WS_CAPTION) return;
    RECT cap{wr.left + BorderWidth, wr.top + BorderWidth, wr.right - BorderWidth, wr.top + CaptionHeight};
    fill(cap, captionColor);
    // The title, drawn through a whole-screen context clipped to the visible
    // part of the caption.
    HDC dc = GetDC(nullptr);
    if (!dc) return;
    dc->limited = true;
    dc->limit = cap;
    // Never over the windows in front of this one.
    dc->screenClipped = true;
    dc->screenClip = g.visible;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, palette::Current().lightInk);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    RECT textRect{cap.left + 4, cap.top, cap.right - 4, cap.bottom};
    if (w->exStyle & WS_EX_CAPTIONOKBTN) textRect.right -= 28;
    DrawTextW(dc, w->text.c_str(), static_cast<int>(w->text.size()), &textRect,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (w->exStyle & WS_EX_CAPTIONOKBTN) {
        RECT ok{cap.right - 28, cap.top + 2, cap.right - 2, cap.bottom - 2};
        HPEN pen = CreatePen(PS_SOLID, 1, palette::Current().lightInk);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, ok.left, ok.top, ok.right, ok.bottom);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        DrawTextW(dc, u"ok", 2, &ok, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);
    ReleaseDC(nullptr, dc);
}

HWND WindowFromScreenPoint(POINT p, CaptionHit* hit)
{
    if (hit) *hit = CaptionHit::None;
    for (HWND w : TopLevelWindows()) {
        if (!(w->style & WS_VISIBLE)) continue;
        RECT r = WindowRectOnScreen(w);
        if (!PtInRect(&r, p)) continue;
        if (w->style & WS_DISABLED) return nullptr;
        RECT c = ClientRectOnScreen(w);
        if (!PtInRect(&c, p)) {
            if (HWND bar = NonClientChildAt(w, p)) return bar;
            if (hit && (w->style & WS_CAPTION) == WS_CAPTION && p.y < r.top + CaptionHeight) {
                *hit = CaptionHit::Caption;
                if ((w->exStyle & WS_EX_CAPTIONOKBTN) && p.x >= r.right - BorderWidth - 28) *hit = CaptionHit::OkButton;
            }
            return w;
        }
        return ChildAt(w, p);
    }
    return nullptr;
}

void AttachScreen()
{
    gdi::SetWindowGeometryQuery(&GeometryQuery);
    gdi::GeometryChanged();
}

void PresentDirty()
{
    backend::Screen* screen = gdi::CurrentScreen();
    std::vector<RECT> damaged;
    if (!screen || !gdi::TakeDirtyParts(damaged)) return;
    // The parts drawn, not their bounding box: a turned page and a redrawn
    // scroll bar far from it are sent apart.
    std::vector<backend::ScreenRect> parts;
    parts.reserve(damaged.size());
    for (const RECT& d : damaged) {
        const RECT r = Intersection(d, RECT{0, 0, screen->deviceWidth(), screen->deviceHeight()});
        if (!Empty(r)) parts.push_back(backend::ScreenRect{r.left, r.top, r.right - r.left, r.bottom - r.top});
    }
    if (!parts.empty()) screen->present(parts);
}

}  // namespace platform::user

using namespace platform::user;
namespace gdi = platform::gdi;
namespace backend = platform::backend;

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    if (!IsWindow(window)) return FALSE;
    RECT client;
    GetClientRect(window, &client);
    RECT r = rect ? Intersection(*rect, client) : client;
    AddInvalid(window, r, erase != FALSE);
    return TRUE;
}

// The invalid area is kept as one bounding rectangle, so only a rectangle
// that covers all of it validates it; a smaller one leaves it to be painted
// (painting too much is harmless, painting too little is not).
BOOL ValidateRect(HWND window, const RECT* rect)
{
    if (!IsWindow(window)) return FALSE;
    if (!window->invalid) return TRUE;
    const RECT& r = window->invalidRect;
    if (rect && !(rect->left <= r.left && rect->top <= r.top && rect->right >= r.right && rect->bottom >= r.bottom)) return TRUE;
    window->invalid = false;
    window->erase = false;
    return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    if (!IsWindow(window) || !paint) return nullptr;
    if (window->frameDirty) PaintFrame(window);
    *paint = PAINTSTRUCT{};
    paint->rcPaint = window->invalid ? window->invalidRect : RECT{0, 0, 0, 0};
    const bool erase = window->erase;
    window->invalid = false;
    window->erase = false;
    HDC dc = GetDC(window);
    dc->limited = true;
    dc->limit = paint->rcPaint;
    paint->hdc = dc;
    if (erase) paint->fErase = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (!paint) return FALSE;
    ReleaseDC(window, paint->hdc);
    return TRUE;
}
