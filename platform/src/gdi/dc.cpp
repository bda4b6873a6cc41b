// Device contexts: window contexts over the screen and memory contexts over
// bitmaps, their lookup of where to draw, and the clipped pixel primitives.
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "backend/scale_factor.h"
#include "gdi/damage.h"
#include "gdi/gdi_internal.h"
#include "platform/device_caps.h"

namespace platform::gdi {
namespace {

backend::Screen* g_screen = nullptr;
WindowGeometryQuery g_query = nullptr;
uint64_t g_generation = 1;
std::unordered_set<HDC> g_dcs;
// The context last found valid: text is drawn a letter at a time through
// one context, each call asking whether it is valid. Forgotten when any
// context goes.
HDC g_lastValid = nullptr;
DamageRegion g_damage;

RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT ToDevice(const RECT& r, double scale)
{
    return RECT{backend::DeviceEdge(r.left, scale), backend::DeviceEdge(r.top, scale), backend::DeviceEdge(r.right, scale),
                backend::DeviceEdge(r.bottom, scale)};
}

// Calls f with the device pixels of each visible logical rectangle (the
// target, the context's limit, the extra logical clip and the target's clip
// rectangles) that meet the device area. Edges map by rounding, so adjacent
// logical rectangles stay adjacent in device pixels.
template <typename F> void ForEachDeviceClip(const Target& t, HDC dc, RECT device, const RECT* extra, F f)
{
    RECT area{0, 0, t.logicalWidth, t.logicalHeight};
    if (dc->limited) {
        RECT lim{dc->limit.left + t.origin.x, dc->limit.top + t.origin.y, dc->limit.right + t.origin.x,
                 dc->limit.bottom + t.origin.y};
        area = Intersect(area, lim);
    }
    if (extra)
        area = Intersect(
            area, RECT{extra->left + t.origin.x, extra->top + t.origin.y, extra->right + t.origin.x, extra->bottom + t.origin.y});
    if (Empty(area)) return;
    auto visit = [&](const RECT& logical) {
        RECT r = Intersect(ToDevice(logical, t.scale), device);
        r = Intersect(r, RECT{0, 0, t.width, t.height});
        if (!Empty(r)) f(r);
    };
    if (!t.clip) {
        visit(area);
        return;
    }
    for (const RECT& c : *t.clip) {
        RECT r = Intersect(area, c);
        if (!Empty(r)) visit(r);
    }
}

// Fills a rectangle of the target's pixels. The first row is written pixel
// by pixel, the others are copies of it: a copy moves many pixels a store,
// which makes the erase of a large pane (millions of pixels at a scale)
// about three times as fast as filling every row.
void FillArea(const Target& t, const RECT& r, uint32_t pixel)
{
    if (Empty(r)) return;
    const size_t stride = static_cast<size_t>(t.width);
    uint32_t* first = t.pixels + static_cast<size_t>(r.top) * stride + r.left;
    const size_t count = static_cast<size_t>(r.right - r.left);
    std::fill(first, first + count, pixel);
    for (LONG y = r.top + 1; y < r.bottom; ++y) std::memcpy(first + static_cast<size_t>(y - r.top) * stride, first, count * 4);
}

// Calls f for each clip rectangle intersected with the given target rectangle.
template <typename F> void ForEachClip(const Target& t, HDC dc, RECT area, F f)
{
    if (t.scale != 1.0) {
        ForEachDeviceClip(t, dc, ToDevice(area, t.scale), nullptr, f);
        return;
    }
    area = Intersect(area, RECT{0, 0, t.width, t.height});
    if (dc->limited) {
        RECT lim{dc->limit.left + t.origin.x, dc->limit.top + t.origin.y, dc->limit.right + t.origin.x,
                 dc->limit.bottom + t.origin.y};
        area = Intersect(area, lim);
    }
    if (Empty(area)) return;
    if (!t.clip) {
        f(area);
        return;
    }
    for (const RECT& c : *t.clip) {
        RECT r = Intersect(area, c);
        if (!Empty(r)) f(r);
    }
}

}  // namespace

void SetScreen(backend::Screen* screen)
{
    g_screen = screen;
    ++g_generation;
}
backend::Screen* CurrentScreen() { return g_screen; }
void SetWindowGeometryQuery(WindowGeometryQuery query) { g_query = query; }
void GeometryChanged() { ++g_generation; }

RECT ScreenDeviceRect(const RECT& logical) { return g_screen ? ToDevice(logical, g_screen->scale()) : logical; }

RECT DeviceRectOf(const Target& t, const RECT& logical)
{
    return ToDevice(
        RECT{logical.left + t.origin.x, logical.top + t.origin.y, logical.right + t.origin.x, logical.bottom + t.origin.y},
        t.scale);
}

void MarkDirty(const RECT& r) { g_damage.add(r); }

bool TakeDirtyParts(std::vector<RECT>& out)
{
    if (g_damage.empty()) return false;
    g_damage.take(out);
    return true;
}

bool IsValidDc(HDC dc)
{
    if (!dc) return false;
    if (dc == g_lastValid) return true;
    if (g_dcs.count(dc) == 0) return false;
    g_lastValid = dc;
    return true;
}

bool ResolveTarget(HDC dc, Target& out)
{
    if (!IsValidDc(dc)) return false;
    if (dc->memory) {
        auto* bmp = static_cast<Bitmap*>(dc->bitmap);
        if (!bmp || bmp->pixels.empty()) return false;
        out = Target{bmp->pixels.data(), bmp->width, bmp->height, {0, 0}, nullptr, false, bmp->width, bmp->height, 1.0};
        return true;
    }
    if (!g_screen) return false;
    if (dc->window) {
        if (dc->generation != g_generation) {
            dc->geometry = WindowGeometry{};
            if (!g_query || !g_query(dc->window, dc->geometry)) dc->geometry.visible.clear();
            dc->generation = g_generation;
        }
        out = Target{g_screen->pixels(),  g_screen->deviceWidth(), g_screen->deviceHeight(),
                     dc->geometry.origin, &dc->geometry.visible,   true,
                     g_screen->width(),   g_screen->height(),      g_screen->scale()};
        return true;
    }
    // A context of the whole screen (GetDC with no window).
    out = Target{g_screen->pixels(),
                 g_screen->deviceWidth(),
                 g_screen->deviceHeight(),
                 {0, 0},
                 dc->screenClipped ? &dc->screenClip : nullptr,
                 true,
                 g_screen->width(),
                 g_screen->height(),
                 g_screen->scale()};
    return true;
}

void FillPixels(HDC dc, const RECT& logical, uint32_t pixel)
{
    Target t;
    if (!ResolveTarget(dc, t)) return;
    RECT area{logical.left + t.origin.x, logical.top + t.origin.y, logical.right + t.origin.x, logical.bottom + t.origin.y};
    ForEachClip(t, dc, area, [&](const RECT& r) {
        FillArea(t, r, pixel);
        if (t.screen) MarkDirty(r);
    });
}

namespace {

// Blends the part r of a mask whose top-left lies at sx, sy onto the target.
void BlendRows(const Target& t, const RECT& r, const uint8_t* mask, int sx, int sy, int pitch, uint32_t pixel)
{
    const uint32_t sr = (pixel >> 16) & 0xFF, sg = (pixel >> 8) & 0xFF, sb = pixel & 0xFF;
    {
        for (LONG py = r.top; py < r.bottom; ++py) {
            const uint8_t* row = mask + static_cast<size_t>(py - sy) * pitch;
            uint32_t* dst = t.pixels + static_cast<size_t>(py) * t.width;
            for (LONG px = r.left; px < r.right; ++px) {
                const uint32_t a = row[px - sx];
                if (a == 0) continue;
                if (a == 255) {
                    dst[px] = pixel;
                    continue;
                }
                const uint32_t d = dst[px];
                const uint32_t dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
                const uint32_t r2 = (sr * a + dr * (255 - a) + 127) / 255;
                const uint32_t g2 = (sg * a + dg * (255 - a) + 127) / 255;
                const uint32_t b2 = (sb * a + db * (255 - a) + 127) / 255;
                dst[px] = (r2 << 16) | (g2 << 8) | b2;
            }
        }
        if (t.screen) MarkDirty(r);
    }
}

}  // namespace

void BlendMask(HDC dc, int x, int y, const uint8_t* mask, int width, int height, int pitch, uint32_t pixel)
{
    Target t;
    if (!ResolveTarget(dc, t)) return;
    const int sx = x + t.origin.x;
    const int sy = y + t.origin.y;
    if (t.scale == 1.0) {
        ForEachClip(t, dc, RECT{sx, sy, sx + width, sy + height},
                    [&](const RECT& r) { BlendRows(t, r, mask, sx, sy, pitch, pixel); });
        return;
    }
    // A logical mask on a scaled target: each mask value covers the device
    // pixels of its logical pixel. (Text draws its glyphs at device
    // resolution instead, through BlendMaskDevice.)
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            const uint8_t* value = mask + static_cast<size_t>(row) * pitch + col;
            if (*value == 0) continue;
            ForEachClip(t, dc, RECT{sx + col, sy + row, sx + col + 1, sy + row + 1}, [&](const RECT& r) {
                for (LONG py = r.top; py < r.bottom; ++py)
                    for (LONG px = r.left; px < r.right; ++px)
                        BlendRows(t, RECT{px, py, px + 1, py + 1}, value, px, py, pitch, pixel);
            });
        }
}

bool ReadPixel(HDC dc, int x, int y, uint32_t& out)
{
    Target t;
    if (!ResolveTarget(dc, t)) return false;
    const int sx = x + t.origin.x, sy = y + t.origin.y;
    bool found = false;
    // At a scale the first device pixel of the logical one answers.
    ForEachClip(t, dc, RECT{sx, sy, sx + 1, sy + 1}, [&](const RECT& r) {
        if (found) return;
        out = t.pixels[static_cast<size_t>(r.top) * t.width + r.left];
        found = true;
    });
    return found;
}

void FillDevice(HDC dc, const RECT& device, uint32_t pixel, const RECT* clip)
{
    Target t;
    if (!ResolveTarget(dc, t)) return;
    ForEachDeviceClip(t, dc, device, clip, [&](const RECT& r) {
        FillArea(t, r, pixel);
        if (t.screen) MarkDirty(r);
    });
}

void BlendMaskDevice(HDC dc, int x, int y, const uint8_t* mask, int width, int height, int pitch, uint32_t pixel,
                     const RECT* clip)
{
    Target t;
    if (!ResolveTarget(dc, t)) return;
    ForEachDeviceClip(t, dc, RECT{x, y, x + width, y + height}, clip,
                      [&](const RECT& r) { BlendRows(t, r, mask, x, y, pitch, pixel); });
}

void BlendPixelsDevice(HDC dc, int x, int y, const uint32_t* pixels, int width, int height, int pitch)
{
    Target t;
    if (!ResolveTarget(dc, t)) return;
    ForEachDeviceClip(t, dc, RECT{x, y, x + width, y + height}, nullptr, [&](const RECT& r) {
        for (LONG py = r.top; py < r.bottom; ++py) {
            const uint32_t* source = pixels + static_cast<size_t>(py - y) * pitch;
            uint32_t* dst = t.pixels + static_cast<size_t>(py) * t.width;
            for (LONG px = r.left; px < r.right; ++px) {
                const uint32_t p = source[px - x], a = p >> 24;
                if (a == 0) continue;
                if (a == 255) {
                    dst[px] = p & 0xFFFFFFu;
                    continue;
                }
                const uint32_t d = dst[px];
                uint32_t out = 0;
                for (int shift = 0; shift <= 16; shift += 8) {
                    const uint32_t s = (p >> shift) & 0xFF, b = (d >> shift) & 0xFF;
                    out |= ((s * a + b * (255 - a) + 127) / 255) << shift;
                }
                dst[px] = out;
            }
        }
        if (t.screen) MarkDirty(r);
    });
}

void ReleaseWindowDcs(HWND window)
{
    for (auto it = g_dcs.begin(); it != g_dcs.end();) {
        HDC dc = *it;
        if (!dc->memory && dc->window == window) {
            it = g_dcs.erase(it);
            g_lastValid = nullptr;
            if (dc->pen) --dc->pen->selections;
            if (dc->brush) --dc->brush->selections;
            if (dc->font) --dc->font->selections;
            delete dc;
        } else {
            ++it;
        }
    }
}

namespace {

// Registers a new context with the stock pen, brush and font selected.
HDC NewDc(HWND window, bool memory)
{
    auto* dc = new PlatformDc;
    dc->window = window;
    dc->memory = memory;
    dc->pen = GetStockObject(BLACK_PEN);
    dc->brush = GetStockObject(WHITE_BRUSH);
    dc->font = GetStockObject(SYSTEM_FONT);
    dc->textColor = CurrentLook().ink;
    dc->bkColor = CurrentLook().paper;
    for (HGDIOBJ o : {dc->pen, dc->brush, dc->font})
        if (o) ++o->selections;
    g_dcs.insert(dc);
    return dc;
}

void FreeDc(HDC dc)
{
    g_dcs.erase(dc);
    g_lastValid = nullptr;
    for (HGDIOBJ o : {dc->pen, dc->brush, dc->font, dc->bitmap})
        if (o) --o->selections;
    if (dc->defaultBitmap) {
        UnregisterObject(dc->defaultBitmap);
        delete dc->defaultBitmap;
    }
    delete dc;
}

}  // namespace

}  // namespace platform::gdi

using namespace platform::gdi;

HDC GetDC(HWND window) { return NewDc(window, false); }

int ReleaseDC(HWND, HDC dc)
{
    if (!IsValidDc(dc) || dc->memory) return 0;
    FreeDc(dc);
    return 1;
}

HDC CreateCompatibleDC(HDC)
{
    HDC dc = NewDc(nullptr, true);
    dc->defaultBitmap = new Bitmap;
    dc->defaultBitmap->stock = true;
    dc->defaultBitmap->width = 1;
    dc->defaultBitmap->height = 1;
    dc->defaultBitmap->pixels.assign(1, 0);
    // Known like any object, so the usual "select the old bitmap back" works.
    RegisterObject(dc->defaultBitmap);
    dc->bitmap = dc->defaultBitmap;
    ++dc->bitmap->selections;
    return dc;
}

BOOL DeleteDC(HDC dc)
{
    if (!IsValidDc(dc)) return FALSE;
    FreeDc(dc);
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index)
{
    Target t;
    const bool ok = ResolveTarget(dc, t);
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    case HORZRES: return ok ? t.logicalWidth : 0;
    case VERTRES: return ok ? t.logicalHeight : 0;
    case DESKTOPHORZRES: return ok ? t.width : 0;
    case DESKTOPVERTRES: return ok ? t.height : 0;
    default: return 0;
    }
}
