// Colours, background modes and the shapes: rectangles, lines, pixels and
// bitmap copies.
#include <algorithm>
#include <cmath>

#include "gdi/gdi_internal.h"
#include "gdi/line.h"

using namespace platform::gdi;

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    if (!IsValidDc(dc)) return CLR_INVALID;
    COLORREF old = dc->textColor;
    dc->textColor = color & 0x00FFFFFF;
    return old;
}

COLORREF GetTextColor(HDC dc) { return IsValidDc(dc) ? dc->textColor : CLR_INVALID; }

COLORREF SetBkColor(HDC dc, COLORREF color)
{
    if (!IsValidDc(dc)) return CLR_INVALID;
    COLORREF old = dc->bkColor;
    dc->bkColor = color & 0x00FFFFFF;
    return old;
}

COLORREF GetBkColor(HDC dc) { return IsValidDc(dc) ? dc->bkColor : CLR_INVALID; }

int SetBkMode(HDC dc, int mode)
{
    if (!IsValidDc(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}

int GetBkMode(HDC dc) { return IsValidDc(dc) ? dc->bkMode : 0; }

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!IsValidDc(dc) || !rect || !IsValidObject(brush) || brush->kind != ObjectKind::Brush) return 0;
    auto* b = static_cast<Brush*>(brush);
    if (!b->hollow) FillPixels(dc, *rect, ToPixel(b->color));
    return 1;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    if (!IsValidDc(dc)) return FALSE;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    auto* pen = static_cast<Pen*>(dc->pen);
    auto* brush = static_cast<Brush*>(dc->brush);
    const bool outline = pen && pen->style != PS_NULL;
    const int w = outline ? pen->width : 0;
    // The outline lies inside the rectangle; the brush fills what it encloses.
    if (brush && !brush->hollow) FillPixels(dc, RECT{left + w, top + w, right - w, bottom - w}, ToPixel(brush->color));
    if (outline) {
        const uint32_t p = ToPixel(pen->color);
        FillPixels(dc, RECT{left, top, right, std::min(bottom, top + w)}, p);
        FillPixels(dc, RECT{left, std::max(top, bottom - w), right, bottom}, p);
        FillPixels(dc, RECT{left, top, std::min(right, left + w), bottom}, p);
        FillPixels(dc, RECT{std::max(left, right - w), top, right, bottom}, p);
    }
    return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous)
{
    if (!IsValidDc(dc)) return FALSE;
    if (previous) *previous = dc->current;
    dc->current = POINT{x, y};
    return TRUE;
}

// Draws from the current position up to, but not including, the end point,
// which becomes the current position.
BOOL LineTo(HDC dc, int x, int y)
{
    if (!IsValidDc(dc)) return FALSE;
    auto* pen = static_cast<Pen*>(dc->pen);
    int x0 = dc->current.x, y0 = dc->current.y;
    dc->current = POINT{x, y};
    if (!pen || pen->style == PS_NULL) return TRUE;
    const uint32_t p = ToPixel(pen->color);
    const int w = pen->width;
    const int half = (w - 1) / 2;
    if (y0 == y) {
        const int a = std::min(x0, x), b = std::max(x0, x);
        FillPixels(dc, RECT{x0 <= x ? a : a + 1, y - half, x0 <= x ? b : b + 1, y - half + w}, p);
        return TRUE;
    }
    if (x0 == x) {
        const int a = std::min(y0, y), b = std::max(y0, y);
        FillPixels(dc, RECT{x - half, y0 <= y ? a : a + 1, x - half + w, y0 <= y ? b : b + 1}, p);
        return TRUE;
    }
    Target t;
    if (ResolveTarget(dc, t) && t.scale != 1.0) {
        // A slanted line on a scaled screen steps through device pixels, as
        // thick as the pen in device pixels, so it is not a staircase of
        // logical blocks.
        const RECT from = DeviceRectOf(t, RECT{x0, y0, x0 + 1, y0 + 1});
        const RECT to = DeviceRectOf(t, RECT{x, y, x + 1, y + 1});
        const int dw = std::max(1, static_cast<int>(std::lround(w * t.scale)));
        const int dhalf = (dw - 1) / 2;
        const int cx0 = (from.left + from.right - 1) / 2, cy0 = (from.top + from.bottom - 1) / 2;
        const int cx1 = (to.left + to.right - 1) / 2, cy1 = (to.top + to.bottom - 1) / 2;
        ForEachLinePixel(cx0, cy0, cx1, cy1, false, [&](int px, int py) {
            FillDevice(dc, RECT{px - dhalf, py - dhalf, px - dhalf + dw, py - dhalf + dw}, p);
        });
        return TRUE;
    }
    ForEachLinePixel(x0, y0, x, y, false, [&](int px, int py) {
        FillPixels(dc, RECT{px - half, py - half, px - half + w, py - half + w}, p);
    });
    return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    if (!IsValidDc(dc)) return CLR_INVALID;
    FillPixels(dc, RECT{x, y, x + 1, y + 1}, ToPixel(color));
    return color & 0x00FFFFFF;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    uint32_t p;
    if (!ReadPixel(dc, x, y, p)) return CLR_INVALID;
    return FromPixel(p);
}

namespace {

// How much of each source pixel one destination device pixel covers along
// one axis: the device pixel [d, d + 1) is the logical span [d / s, (d + 1)
// / s) of the destination, and that maps onto the source linearly.
struct Span {
    int first = 0;
    std::vector<double> weights;  // per source pixel from first; sum 1
};

Span SpanOf(int device, double scale, int destStart, int destLength, int sourceLength)
{
    const double ratio = static_cast<double>(sourceLength) / destLength;
    const double a = std::clamp((device / scale - destStart) * ratio, 0.0, static_cast<double>(sourceLength));
    const double b = std::clamp(((device + 1) / scale - destStart) * ratio, 0.0, static_cast<double>(sourceLength));
    Span span;
    span.first = std::min(static_cast<int>(a), sourceLength - 1);
    const int last = std::max(span.first, std::min(static_cast<int>(std::ceil(b)) - 1, sourceLength - 1));
    double total = 0;
    for (int i = span.first; i <= last; ++i) {
        const double w = std::max(0.0, std::min<double>(b, i + 1) - std::max<double>(a, i));
        span.weights.push_back(w);
        total += w;
    }
    if (total <= 0) span.weights.assign(span.weights.size(), 1.0 / span.weights.size());
    else
        for (double& w : span.weights) w /= total;
    return span;
}

// A picture onto a scaled screen: each device pixel is the average of the
// source pixels it covers, weighted by how much of each it covers. At a
// whole scale that is every source pixel repeated; at 1.5 an edge between
// two pixels gets one pixel of their mix, and no column is doubled and its
// neighbour not. Transparent source pixels (when keyed) let the share of the
// screen they cover show through.
void DrawScaled(HDC dest, const Target& t, int x, int y, int width, int height, const uint32_t* pixels, int sourceWidth,
                int sourceHeight, bool keyed, uint32_t key)
{
    const RECT device = DeviceRectOf(t, RECT{x, y, x + width, y + height});
    const int destLeft = x + t.origin.x, destTop = y + t.origin.y;
    std::vector<Span> columns;
    for (int dx = device.left; dx < device.right; ++dx) columns.push_back(SpanOf(dx, t.scale, destLeft, width, sourceWidth));
    for (int dy = device.top; dy < device.bottom; ++dy) {
        const Span row = SpanOf(dy, t.scale, destTop, height, sourceHeight);
        for (int dx = device.left; dx < device.right; ++dx) {
            const Span& column = columns[static_cast<size_t>(dx - device.left)];
            double r = 0, g = 0, b = 0, cover = 0;
            for (size_t j = 0; j < row.weights.size(); ++j)
                for (size_t i = 0; i < column.weights.size(); ++i) {
                    const double w = row.weights[j] * column.weights[i];
                    const uint32_t p = pixels[static_cast<size_t>(row.first + static_cast<int>(j)) * sourceWidth + column.first +
                                              static_cast<int>(i)];
                    if (keyed && p == key) continue;
                    r += w * ((p >> 16) & 0xFF);
                    g += w * ((p >> 8) & 0xFF);
                    b += w * (p & 0xFF);
                    cover += w;
                }
            if (cover <= 0) continue;
            const uint32_t p = (static_cast<uint32_t>(std::lround(r / cover)) << 16) |
                               (static_cast<uint32_t>(std::lround(g / cover)) << 8) |
                               static_cast<uint32_t>(std::lround(b / cover));
            const auto alpha = static_cast<uint8_t>(std::clamp(std::lround(cover * 255), 0L, 255L));
            if (alpha == 255) FillDevice(dest, RECT{dx, dy, dx + 1, dy + 1}, p);
            else BlendMaskDevice(dest, dx, dy, &alpha, 1, 1, 1, p, nullptr);
        }
    }
}

// Whether a copy from source draws a resource picture in the night look.
bool TurnsPictureOver(HDC source)
{
    const auto* bitmap = source->memory ? static_cast<const Bitmap*>(source->bitmap) : nullptr;
    return bitmap && bitmap->picture && CurrentLook().night;
}

// A copy of a resource picture that has renditions for scaled screens draws
// the one made for the device size; false when there is none to draw.
bool StretchRendition(HDC dest, const Target& t, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                      int sourceWidth, int sourceHeight)
{
    const auto* bitmap = source->memory ? static_cast<const Bitmap*>(source->bitmap) : nullptr;
    if (!bitmap || bitmap->renditions.empty()) return false;
    const RECT device = DeviceRectOf(t, RECT{x, y, x + width, y + height});
    const double scaleX = static_cast<double>(device.right - device.left) / sourceWidth;
    const double scaleY = static_cast<double>(device.bottom - device.top) / sourceHeight;
    const Rendition* chosen = PickRendition(bitmap->renditions, bitmap->width, bitmap->height, scaleX, scaleY);
    if (!chosen) return false;
    const double fx = static_cast<double>(chosen->width) / bitmap->width;
    const double fy = static_cast<double>(chosen->height) / bitmap->height;
    const SourceArea area{sourceX * fx, sourceY * fy, (sourceX + sourceWidth) * fx, (sourceY + sourceHeight) * fy};
    if (!TurnsPictureOver(source)) {
        DrawRendition(dest, device, *chosen, area);
        return true;
    }
    Rendition night = *chosen;
    for (uint32_t& p : night.pixels) p = (p & 0xFF000000u) | PicturePixel(p & 0x00FFFFFFu);
    DrawRendition(dest, device, night, area);
    return true;
}

BOOL StretchToDevice(HDC dest, const Target& t, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                     int sourceWidth, int sourceHeight)
{
    if (StretchRendition(dest, t, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight)) return TRUE;
    std::vector<uint32_t> pixels(static_cast<size_t>(sourceWidth) * sourceHeight, 0);
    bool any = false;
    for (int sy = 0; sy < sourceHeight; ++sy)
        for (int sx = 0; sx < sourceWidth; ++sx)
            any |= ReadPixel(source, sourceX + sx, sourceY + sy, pixels[static_cast<size_t>(sy) * sourceWidth + sx]);
    if (TurnsPictureOver(source))
        for (uint32_t& p : pixels) p = PicturePixel(p);
    if (any) DrawScaled(dest, t, x, y, width, height, pixels.data(), sourceWidth, sourceHeight, false, 0);
    return TRUE;
}

}  // namespace

namespace platform::gdi {

void DrawPixels(HDC dc, int x, int y, int width, int height, const uint32_t* pixels, uint32_t transparent)
{
    if (width <= 0 || height <= 0 || !pixels) return;
    Target t;
    if (ResolveTarget(dc, t) && t.scale != 1.0) {
        DrawScaled(dc, t, x, y, width, height, pixels, width, height, true, transparent);
        return;
    }
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            const uint32_t p = pixels[static_cast<size_t>(row) * width + col];
            if (p != transparent) FillPixels(dc, RECT{x + col, y + row, x + col + 1, y + row + 1}, p & 0x00FFFFFFu);
        }
}

}  // namespace platform::gdi

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight, DWORD rop)
{
    if (rop != SRCCOPY || !IsValidDc(dest) || !IsValidDc(source)) return FALSE;
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return FALSE;
    Target src, dst;
    if (!ResolveTarget(source, src)) return FALSE;
    if (ResolveTarget(dest, dst) && dst.scale != 1.0)
        return StretchToDevice(dest, dst, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight);
    // Each destination pixel takes the nearest source pixel. A row is read
    // whole before it is written, so copies within one surface stay intact
    // as long as rows do not overlap.
    // FIXME: pixel-by-pixel writes are slow for large copies; fine for the
    // small bitmaps drawn so far.
    std::vector<uint32_t> row(static_cast<size_t>(width));
    const bool turnOver = TurnsPictureOver(source);
    for (int dy = 0; dy < height; ++dy) {
        const int sy = sourceY + static_cast<int>(static_cast<int64_t>(dy) * sourceHeight / height);
        bool any = false;
        for (int dx = 0; dx < width; ++dx) {
            const int sx = sourceX + static_cast<int>(static_cast<int64_t>(dx) * sourceWidth / width);
            uint32_t p = 0;
            if (ReadPixel(source, sx, sy, p)) any = true;
            row[static_cast<size_t>(dx)] = turnOver ? PicturePixel(p) : p;
        }
        if (!any) continue;
        for (int dx = 0; dx < width; ++dx)
            FillPixels(dest, RECT{x + dx, y + dy, x + dx + 1, y + dy + 1}, row[static_cast<size_t>(dx)]);
    }
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    return StretchBlt(dest, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}
