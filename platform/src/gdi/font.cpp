// Font objects: creation from a description, the stock fonts, the text
// metrics of the font selected into a context, and the clipped pixel
// primitives the glyph code draws with.
#include <algorithm>
#include <cstring>

#include "gdi/font.h"
#include "gdi/font_interface.h"

namespace platform::gdi {
namespace {

// The cell height a description with lfHeight 0 gets on a real face.
constexpr LONG DefaultCellHeight = 16;

// Turns a description into a realised font. The test face is chosen by name and gets the
// description unchanged. Every other name goes to a real face, with lfHeight 0 replaced by the
// default cell height. If no face can be loaded at all, the test face is used instead.
std::shared_ptr<FontInstance> Realise(const LOGFONTW& lf)
{
    if (FaceNameOf(lf) == TestFaceName) return MakeTestFaceInstance(lf);
    LOGFONTW real = lf;
    // Without this step a zero height would take MakeFaceInstance's em-size branch, where -0 is
    // clamped to an em of 1 pixel.
    if (real.lfHeight == 0) real.lfHeight = DefaultCellHeight;
    auto instance = MakeFaceInstance(real);
    // Without any usable face on the machine, text still shows as boxes.
    if (!instance) instance = MakeTestFaceInstance(real);
    return instance;
}

// Stock fonts are flagged stock and, unlike CreateFontIndirectW's fonts, are not passed to
// RegisterObject; they carry no face name, so they realise on a real face.
Font* MakeStock()
{
    auto* font = new Font;
    font->stock = true;
    font->logFont.lfHeight = DefaultCellHeight;
    font->logFont.lfWeight = FW_NORMAL;
    font->logFont.lfCharSet = DEFAULT_CHARSET;
    font->instance = Realise(font->logFont);
    return font;
}

// Narrows r in place to clip when one is given, then reports whether anything is left. For
// example, r {0,0,10,10} with clip {5,5,20,8} becomes {5,5,10,8} and the result is true. With a
// null clip, r is only tested for emptiness.
bool Intersect(RECT& r, const RECT* clip)
{
    if (clip) {
        r.left = std::max(r.left, clip->left);
        r.top = std::max(r.top, clip->top);
        r.right = std::min(r.right, clip->right);
        r.bottom = std::min(r.bottom, clip->bottom);
    }
    return r.left < r.right && r.top < r.bottom;
}

}  // namespace

std::u16string FaceNameOf(const LOGFONTW& lf)
{
    // The scan stops at LF_FACESIZE as well as at a zero, so a name filling the whole array with
    // no terminator still ends at the array's end.
    size_t n = 0;
    while (n < LF_FACESIZE && lf.lfFaceName[n]) ++n;
    return std::u16string(lf.lfFaceName, n);
}

// Any value other than SYSTEM_FONT or DEFAULT_GUI_FONT gives null. The two stock fonts are made
// alike but are separate objects.
HGDIOBJ StockFont(int which)
{
    // Made on first use and never deleted; the stock objects live as long as
    // the process.
    static Font* system = nullptr;
    static Font* gui = nullptr;
    switch (which) {
    case SYSTEM_FONT:
        if (!system) system = MakeStock();
        return system;
    case DEFAULT_GUI_FONT:
        if (!gui) gui = MakeStock();
        return gui;
    default: return nullptr;
    }
}

bool GetFontLogFont(HGDIOBJ font, LOGFONTW& out)
{
    if (!IsValidObject(font) || font->kind != ObjectKind::Font) return false;
    out = static_cast<Font*>(font)->logFont;
    return true;
}

Font* DcFont(HDC dc)
{
    if (!IsValidDc(dc)) return nullptr;
    if (dc->font && dc->font->kind == ObjectKind::Font) return static_cast<Font*>(dc->font);
    // A context with nothing selected, or with a non-font object in the font slot, measures and
    // draws with the system font.
    return static_cast<Font*>(GetStockObject(SYSTEM_FONT));
}

void FillClipped(HDC dc, RECT r, uint32_t pixel, const RECT* clip)
{
    if (Intersect(r, clip)) FillPixels(dc, r, pixel);
}

void BlendClipped(HDC dc, int x, int y, const uint8_t* mask, int width, int height, int pitch, uint32_t pixel, const RECT* clip)
{
    RECT r{x, y, x + width, y + height};
    if (!Intersect(r, clip)) return;
    // Moves the mask start to the first visible pixel while keeping the full pitch. For example, x
    // 10, y 20, clipped to left 12 and top 23, with pitch 8: the start is mask + 3*8 + 2.
    const uint8_t* start = mask + static_cast<ptrdiff_t>(r.top - y) * pitch + (r.left - x);
    BlendMask(dc, r.left, r.top, start, r.right - r.left, r.bottom - r.top, pitch, pixel);
}

}  // namespace platform::gdi

using namespace platform::gdi;

HFONT CreateFontIndirectW(const LOGFONTW* lf)
{
    if (!lf) return nullptr;
    auto* font = new Font;
    font->logFont = *lf;
    font->instance = Realise(*lf);
    RegisterObject(font);
    return font;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* tm)
{
    Font* font = DcFont(dc);
    if (!font || !tm) return FALSE;
    const FontMetrics& m = font->instance->metrics();
    std::memset(tm, 0, sizeof(*tm));
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internalLeading;
    tm->tmExternalLeading = 0;
    tm->tmAveCharWidth = m.aveCharWidth;
    tm->tmMaxCharWidth = m.maxCharWidth;
    tm->tmWeight = m.weight;
    tm->tmOverhang = 0;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = u' ';
    tm->tmLastChar = 0xFFFD;
    tm->tmDefaultChar = u'?';
    tm->tmBreakChar = u' ';
    tm->tmItalic = m.italic ? 1 : 0;
    // Underline and strike-out come from the description, not from the realised metrics.
    tm->tmUnderlined = font->logFont.lfUnderline ? 1 : 0;
    tm->tmStruckOut = font->logFont.lfStrikeOut ? 1 : 0;
    tm->tmPitchAndFamily = static_cast<BYTE>(m.pitchAndFamily);
    tm->tmCharSet = static_cast<BYTE>(m.charset);
    return TRUE;
}

BOOL GetTextInkExtentW(HDC dc, LPCWSTR text, int count, int* top, int* bottom)
{
    Font* font = DcFont(dc);
    if (!font || !text || count < 0 || !top || !bottom) return FALSE;
    int reachTop = 0, reachBottom = 0;
    // The caller's outputs are written only on success and are left untouched when the instance
    // cannot measure.
    if (!font->instance->inkExtent(dc, text, count, reachTop, reachBottom)) return FALSE;
    *top = reachTop;
    *bottom = reachBottom;
    return TRUE;
}

int GetTextFaceW(HDC dc, int count, LPWSTR name)
{
    Font* font = DcFont(dc);
    if (!font) return 0;
    const std::u16string family = font->instance->familyName();
    const int needed = static_cast<int>(family.size()) + 1;
    // A null buffer asks for the size, which counts the terminator. For a 5-unit family name,
    // count 4 copies 3 units, writes the zero at index 3 and returns 4.
    if (!name) return needed;
    if (count <= 0) return 0;
    const int n = std::min(count - 1, needed - 1);
    std::copy_n(family.begin(), n, name);
    name[n] = 0;
    return n + 1;
}
