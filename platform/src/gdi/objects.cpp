// GDI objects: stock objects, pens, brushes and bitmaps, selection into
// contexts and deletion. Fonts are made in the font code; everything here
// treats them as objects like any other.
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "gdi/font_interface.h"
#include "gdi/gdi_internal.h"

namespace platform::gdi {
namespace {

std::unordered_set<HGDIOBJ>& Live()
{
    static std::unordered_set<HGDIOBJ> live;
    return live;
}

template <typename T> T* Register(T* object)
{
    Live().insert(object);
    return object;
}

Brush* MakeStockBrush(COLORREF color, bool hollow)
{
    auto* b = new Brush;
    b->color = color;
    b->hollow = hollow;
    b->stock = true;
    return Register(b);
}

Pen* MakeStockPen(COLORREF color, int style)
{
    auto* p = new Pen;
    p->color = color;
    p->style = style;
    p->stock = true;
    return Register(p);
}

}  // namespace

bool IsValidObject(HGDIOBJ object) { return object && Live().count(object) != 0; }

void RegisterObject(HGDIOBJ object) { Live().insert(object); }
void UnregisterObject(HGDIOBJ object) { Live().erase(object); }

}  // namespace platform::gdi

using namespace platform::gdi;

HGDIOBJ GetStockObject(int object)
{
    // Built once on the first call and indexed by the stock constant itself, so brushes[0..5] run
    // from WHITE_BRUSH to NULL_BRUSH (white, light grey, grey, dark grey, black, hollow), and pens
    // by the offset from WHITE_PEN (white, black, null).
    static Brush* brushes[6] = {MakeStockBrush(RGB(255, 255, 255), false), MakeStockBrush(RGB(192, 192, 192), false),
                                MakeStockBrush(RGB(128, 128, 128), false), MakeStockBrush(RGB(64, 64, 64), false),
                                MakeStockBrush(RGB(0, 0, 0), false),       MakeStockBrush(0, true)};
    static Pen* pens[3] = {MakeStockPen(RGB(255, 255, 255), PS_SOLID), MakeStockPen(RGB(0, 0, 0), PS_SOLID),
                           MakeStockPen(0, PS_NULL)};
    if (object >= WHITE_BRUSH && object <= NULL_BRUSH) return brushes[object];
    if (object >= WHITE_PEN && object <= NULL_PEN) return pens[object - WHITE_PEN];
    // Any other number goes to the font code. A stock font is registered on its first request so
    // that SelectObject accepts it. An unknown number gives null.
    HGDIOBJ font = StockFont(object);
    if (font && !IsValidObject(font)) RegisterObject(font);
    return font;
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    auto* p = new Pen;
    p->style = style;
    // A width of 0 or below becomes 1, so LineTo and Rectangle always draw at least one pixel.
    p->width = std::max(1, width);
    p->color = color & 0x00FFFFFF;
    RegisterObject(p);
    return p;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto* b = new Brush;
    b->color = color & 0x00FFFFFF;
    RegisterObject(b);
    return b;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    // The 16384 limit caps the buffer at 268,435,456 pixels. The product is taken in size_t.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
    auto* b = new Bitmap;
    b->width = width;
    b->height = height;
    b->pixels.assign(static_cast<size_t>(width) * height, 0);
    RegisterObject(b);
    return b;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    if (!IsValidDc(dc) || !IsValidObject(object)) return nullptr;
    HGDIOBJ* slot = nullptr;
    switch (object->kind) {
    case ObjectKind::Pen: slot = &dc->pen; break;
    case ObjectKind::Brush: slot = &dc->brush; break;
    case ObjectKind::Font: slot = &dc->font; break;
    case ObjectKind::Bitmap:
        // Bitmaps go into memory contexts only, and into one context at a time.
        if (!dc->memory) return nullptr;
        // A bitmap already selected into another context is refused. Selecting it again into its
        // own context passes: its count drops to 0 and returns to 1 below.
        if (object != dc->bitmap && object->selections > 0) return nullptr;
        slot = &dc->bitmap;
        break;
    }
    // The previous object is handed back so the caller can restore it; the first selection of a
    // kind returns null. The counts keep DeleteObject from freeing anything still selected.
    HGDIOBJ previous = *slot;
    if (previous) --previous->selections;
    *slot = object;
    ++object->selections;
    return previous;
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (!IsValidObject(object)) return FALSE;
    // Stock objects report success but are never freed or unregistered, so their handles stay
    // valid.
    if (object->stock) return TRUE;
    if (object->selections > 0) return FALSE;
    Live().erase(object);
    delete object;
    return TRUE;
}

int GetObjectW(HGDIOBJ object, int size, LPVOID buffer)
{
    if (!IsValidObject(object)) return 0;
    switch (object->kind) {
    case ObjectKind::Font: {
        LOGFONTW lf;
        if (!GetFontLogFont(object, lf)) return 0;
        // A null buffer asks for the size needed. Otherwise at most size bytes are copied, a short
        // buffer getting a truncated LOGFONTW, and a size of 0 or below gives 0.
        if (!buffer) return sizeof(LOGFONTW);
        const int n = std::min<int>(size, sizeof(LOGFONTW));
        if (n <= 0) return 0;
        std::memcpy(buffer, &lf, n);
        return n;
    }
    case ObjectKind::Bitmap: {
        auto* b = static_cast<Bitmap*>(object);
        // Reported as one plane of 32 bits a pixel, width * 4 bytes a row, with no bits pointer.
        BITMAP bm{0, b->width, b->height, b->width * 4, 1, 32, nullptr};
        if (!buffer) return sizeof(BITMAP);
        const int n = std::min<int>(size, sizeof(BITMAP));
        if (n <= 0) return 0;
        std::memcpy(buffer, &bm, n);
        return n;
    }
    // Pens and brushes give 0.
    default: return 0;
    }
}
