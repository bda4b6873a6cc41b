// The rows of the style fonts: how tall a row must be so that the ink of
// one row never touches the ink of the next, and where its text sits.
//
// The ink is asked of the platform for the very glyphs the book's codes
// draw in the mapping mode in use (Unicode letters, points and presentation
// forms, or the code page's letters), at the device resolution of the
// view's dc. It is asked once for each font and layout: a new scale, a new
// mapping mode or the points turned on or off all come with a new layout,
// while scrolling and page turns reuse the rows the layout stored.
#include <algorithm>

#include "view/glyph_tables.h"
#include "view/text_view.h"
#include "view/view_internal.h"

namespace {

// The codes a lesson text draws: the glyph table's range (the code page
// draws nothing for the codes after it); codes outside it are not book
// text.
constexpr int FirstDrawnCode = 16;
constexpr int LastDrawnCode = 123;
constexpr int MostUnits = 2 * (LastDrawnCode - FirstDrawnCode + 1);
static_assert(LastDrawnCode == GlyphTableFirst + GlyphTableSize - 1);

// The units the book's codes convert to now, in the order of the codes
// (some more than once); returns how many.
int DrawnUnits(WCHAR* units)
{
    int count = 0;
    for (int code = FirstDrawnCode; code <= LastDrawnCode; ++code) {
        WCHAR out[2] = {0, 0};
        const int n = BookCodeUnits(static_cast<uint8_t>(code), out);
        for (int k = 0; k < n; ++k)
            if (out[k] > u' ') units[count++] = out[k];
    }
    return count;
}

StyleFont* EntryOf(TextView* view, HFONT font)
{
    for (StyleFont* entry = view->fonts; entry; entry = entry->next)
        if (entry->font == font) return entry;
    return nullptr;
}

StyleRow MeasureRow(HDC dc)
{
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    WCHAR units[MostUnits];
    const int count = DrawnUnits(units);
    int top = 0, bottom = 0;
    // A font without outlines to measure keeps its cell.
    if (count == 0 || !GetTextInkExtentW(dc, units, count, &top, &bottom)) return StyleRow{tm.tmHeight, 0};
    return TextView_RowFor(tm.tmHeight, top, bottom);
}

}  // namespace

StyleRow TextView_RowFor(int cellHeight, int inkTop, int inkBottom)
{
    const int drop = std::max(0, -inkTop);
    const int height = std::max(cellHeight, drop + inkBottom + RowGap);
    // The cell is drawn centred in a box of the row's height; the box moves
    // so that the cell's top lands drop pixels below the row's top.
    return StyleRow{height, drop - (height - cellHeight) / 2};
}

StyleRow TextView_StyleRow(TextView* view)
{
    if (!view) return StyleRow{0, 0};
    StyleFont* entry = EntryOf(view, CurrentFont(view->dc));
    if (!entry) return MeasureRow(view->dc);
    if (entry->rowLayout != view->layouts || entry->rowLayout == 0) {
        const StyleRow row = MeasureRow(view->dc);
        entry->rowHeight = static_cast<uint16_t>(std::clamp(row.height, 0, 0xFFFF));
        entry->rowShift = static_cast<int16_t>(std::clamp(row.shift, -0x7FFF, 0x7FFF));
        entry->rowLayout = view->layouts;
    }
    return StyleRow{entry->rowHeight, entry->rowShift};
}
