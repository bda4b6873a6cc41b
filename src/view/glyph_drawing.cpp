// Drawing runs of book code in the view's current font: letter by letter in
// the Unicode mode, so that points sit over their letters, and as one
// centred run in the code page modes.
//
// Letter by letter, the run is laid from the right edge of its box
// leftwards, its last code first, each letter in a box as wide as its
// width-table advance. A point (codes 21 to 31, no advance of its own) is
// centred in the box of the code drawn just before it, the letter to its
// right (or in the whole box when no letter is to its right; it moves
// nothing); a holam goes into a 3-pixel box at that letter's left edge. A
// two-unit code draws both units overlaid in its letter box, except that a
// holam of such a code straddles the box's left edge. With the points
// hidden only the bare letters are drawn, each in its box. The background
// mode is transparent while the letters overlap and is given back
// afterwards.
#include "view/glyph_tables.h"
#include "view/text_view.h"
#include "view/view_internal.h"

namespace {

constexpr UINT CentredFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
// The width of the box a holam is centred in.
constexpr int HolamBox = 3;

void DrawUnit(HDC dc, WCHAR unit, RECT* box) { DrawTextW(dc, &unit, 1, box, CentredFormat); }

}  // namespace

int DrawBookTextByChar(TextView* view, const uint8_t* codes, int count, const RECT* area)
{
    if (!view || !codes || !area) return ViewMissing;
    HDC dc = view->dc;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    // pen: where the next letter's box ends. left and advance: the box of
    // the code drawn last, which the points before it are centred in; the
    // whole area until a letter is drawn.
    int pen = area->right;
    int left = area->left;
    int advance = area->right - area->left;
    for (int i = count - 1; i >= 0; --i) {
        const uint8_t code = codes[i];
        RECT box{left, area->top, left + advance, area->bottom};
        if (code == HolamCode) {
            box.right = left + HolamBox;
            advance = HolamBox;
        } else if (!IsMarkCode(code)) {
            const bool measured = code >= WidthTableFirst && code < WidthTableFirst + WidthTableSize;
            const int width = measured && view->widths ? view->widths[code - WidthTableFirst] : 0;
            left = pen - width;
            advance = width;
            pen = left;
            box.left = left;
            box.right = left + width;
        }

        if (!PointsShown()) {
            // Without points: the bare letter in its box, nothing for a point.
            WCHAR bare[2] = {0, 0};
            if (!IsMarkCode(code) && BookCodeUnits(code, bare)) DrawUnit(dc, bare[0], &box);
            continue;
        }
        WCHAR first = code, second = 0;
        if (code >= GlyphTableFirst && code < GlyphTableFirst + GlyphTableSize) {
            first = GlyphTable[code - GlyphTableFirst].first;
            second = GlyphTable[code - GlyphTableFirst].second;
            if (second && first == HolamUnit) {
                first = second;
                second = HolamUnit;
            }
        }
        DrawUnit(dc, first, &box);
        if (second == HolamUnit) {
            RECT holam{box.left - 2, box.top, box.left + 1, box.bottom};
            DrawUnit(dc, second, &holam);
            advance = HolamBox;
        } else if (second) {
            DrawUnit(dc, second, &box);
        }
    }
    if (oldMode) SetBkMode(dc, oldMode);
    return ViewDone;
}

int TextView_DrawRun(TextView* view, const uint8_t* codes, int count, int x, int y, int w, int h)
{
    if (!view) return ViewMissing;
    if (CurrentMappingMode() == MappingUnicode) {
        const RECT box{x, y, x + w, y + h};
        return DrawBookTextByChar(view, codes, count, &box);
    }
    return DrawBookText(view->dc, codes, count, x, y, w, h);
}
