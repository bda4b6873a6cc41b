// The font cache: one font per style index, made the first time the style
// is selected and kept for the view's life, each with the advance widths of
// every code in it. The selection itself is shared with the index's tree
// list, whose cache has no use for the widths.
//
// Selecting a style whose entry is missing, or whose font was released,
// makes a new entry at the front of the list. When no entry (or no font)
// can be made, the newest entry that still has a font stands in, so the
// view keeps measuring and drawing in some font of its face; with none at
// all, the dc's font stays and the caller's select-back changes nothing.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "view/glyph_tables.h"
#include "view/text_view.h"
#include "view/view_internal.h"
#include "view/view_memory.h"

namespace {

// The cell heights of the small and large styles when the size is 0.
constexpr int32_t DefaultSmallHeight = 14;
constexpr int32_t DefaultLargeHeight = 20;
// The heights, in pixels, that a style font is given at most and at least.
constexpr int64_t MinFontHeight = 1;
constexpr int64_t MaxFontHeight = 1000;

StyleFont* FindStyle(StyleFont* cache, uint8_t style)
{
    for (StyleFont* entry = cache; entry; entry = entry->next)
        if (entry->style == style) return entry;
    return nullptr;
}

StyleFont* NewestWithFont(StyleFont* cache)
{
    for (StyleFont* entry = cache; entry; entry = entry->next)
        if (entry->font) return entry;
    return nullptr;
}

bool IsMeasured(const StyleFont* entry)
{
    return entry->widths[0] != WidthsUnmeasuredFirst && entry->widths[1] != WidthsUnmeasuredSecond;
}

// The UTF-16 unit whose advance is the width of code c.
WCHAR MeasuredUnit(int code, bool unicode)
{
    if (code > GlyphTableFirst + GlyphTableSize - 1) return static_cast<WCHAR>(code);
    const int at = code - GlyphTableFirst;
    if (unicode && !PointsShown()) {
        // A bare letter, or nothing for a point.
        WCHAR units[2] = {0, 0};
        return BookCodeUnits(static_cast<uint8_t>(code), units) ? units[0] : 0;
    }
    if (unicode) return GlyphTable[at].second ? GlyphTable[at].second : GlyphTable[at].first;
    return CodePage1255Table[at];
}

}  // namespace

LONG StyleFontHeight(int32_t size, int style)
{
    if (size == 0) {
        if (style & StyleLarge) return DefaultLargeHeight;
        if (style & StyleSmall) return DefaultSmallHeight;
        return 0;
    }
    // The size comes from the user's registry file and may be anything a
    // 32-bit value holds, so the scaling is done in 64 bits and the result
    // is brought into what the font layer can draw. The sign says whether it
    // is the cell or the character height and is kept.
    int64_t height = size;
    if (style & StyleLarge) height = height * 5 / 4;
    else if (style & StyleSmall) height = height * 6 / 8;
    const int64_t magnitude = std::clamp<int64_t>(height < 0 ? -height : height, MinFontHeight, MaxFontHeight);
    return static_cast<LONG>(size < 0 ? -magnitude : magnitude);
}

HFONT StyleFont_Make(const FontSpec& spec, int style)
{
    LOGFONTW lf;
    std::memset(&lf, 0, sizeof(lf));
    static_assert(sizeof(lf.lfFaceName) == sizeof(spec.faceName));
    std::memcpy(lf.lfFaceName, spec.faceName, sizeof(lf.lfFaceName));
    lf.lfHeight = StyleFontHeight(spec.size, style);
    lf.lfWeight = (style & StyleBold) ? FW_BOLD : FW_NORMAL;
    // Book text: without an installed face of its own it takes the default
    // book family, not the interface font.
    lf.lfCharSet = HEBREW_CHARSET;
    return CreateFontIndirectW(&lf);
}

void TextView_CreateStyleFont(TextView* view, StyleFont* entry, int style)
{
    if (!view || !entry) return;
    entry->style = static_cast<uint8_t>(style & StyleMask);
    entry->font = StyleFont_Make(view->font, style);
    entry->widths[0] = WidthsUnmeasuredFirst;
    entry->widths[1] = WidthsUnmeasuredSecond;
}

void TextView_UpdateWidths(TextView* view, HFONT font, int force)
{
    if (!view || !font) return;
    StyleFont* entry = view->fonts;
    while (entry && entry->font != font) entry = entry->next;
    if (!entry) return;
    view->widths = entry->widths;
    if (!force && IsMeasured(entry)) return;

    // Measured with the entry's own font, whatever the dc holds now.
    HGDIOBJ previous = SelectObject(view->dc, font);
    const bool unicode = CurrentMappingMode() == MappingUnicode;
    for (int code = WidthTableFirst; code < WidthTableFirst + WidthTableSize; ++code) {
        const WCHAR unit = MeasuredUnit(code, unicode);
        SIZE size{0, 0};
        GetTextExtentExPointW(view->dc, &unit, 1, 0, nullptr, nullptr, &size);
        entry->widths[code - WidthTableFirst] = static_cast<uint16_t>(size.cx);
    }
    for (int code = FirstMarkCode; code <= LastMarkCode; ++code) entry->widths[code - WidthTableFirst] = 0;
    if (previous) SelectObject(view->dc, previous);
}

StyleChoice StyleFonts_Select(StyleFont** cache, HDC dc, const FontSpec& spec, int attribute, bool withColour,
                              void* (*alloc)(size_t))
{
    const uint8_t style = static_cast<uint8_t>(attribute & StyleMask);
    StyleFont* entry = FindStyle(*cache, style);
    bool fresh = false;
    if (!entry || !entry->font) {
        entry = nullptr;
        auto* made = static_cast<StyleFont*>(alloc(sizeof(StyleFont)));
        if (made) {
            std::memset(made, 0, sizeof(*made));
            made->style = style;
            made->font = StyleFont_Make(spec, style);
            made->widths[0] = WidthsUnmeasuredFirst;
            made->widths[1] = WidthsUnmeasuredSecond;
            if (made->font) {
                made->next = *cache;
                *cache = made;
                entry = made;
                fresh = true;
            } else {
                std::free(made);
            }
        }
        if (!entry) entry = NewestWithFont(*cache);
    }
    if (withColour) {
        const bool largeBold = (style & (StyleLarge | StyleBold)) == (StyleLarge | StyleBold);
        SetTextColor(dc, largeBold ? Colours_Current().titleInk : Colours_Ink());
    }
    if (!entry) return {CurrentFont(dc), nullptr, false};
    return {static_cast<HFONT>(SelectObject(dc, entry->font)), entry, fresh};
}

HFONT TextView_SelectStyle(TextView* view, int attribute)
{
    if (!view) return nullptr;
    const bool withColour = (attribute & (SelectWithColour | SelectWithColourToo)) != 0;
    const StyleChoice choice = StyleFonts_Select(&view->fonts, view->dc, view->font, attribute, withColour, ViewAlloc);
    if (choice.entry) TextView_UpdateWidths(view, choice.entry->font, choice.fresh ? 1 : 0);
    return choice.previous;
}
