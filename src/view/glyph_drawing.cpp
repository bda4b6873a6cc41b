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
// afterwards. The boxes come from the run's cursor (view/placed_run.h), so
// a justified line's widened gaps are drawn where the hit test finds them.
#include "view/glyph_tables.h"
#include "view/placed_run.h"
#include "view/text_view.h"
#include "view/view_internal.h"

namespace {

constexpr UINT CentredFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
// The width of the box a holam is centred in.
constexpr int HolamBox = 3;

void DrawUnit(HDC dc, WCHAR unit, RECT* box) { DrawTextW(dc, &unit, 1, box, CentredFormat); }

// Draws the codes from to to of a placed run letter by letter, each in the
// box the run's cursor gives it.
void DrawByChar(TextView* view, const PlacedRun& run, int from, int to, int top, int bottom)
{
    HDC dc = view->dc;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    // Set after a holam: the points left of it, up to the next letter, are
    // centred in its narrow box.
    bool narrowed = false;
    RunCursor cursor(view->widths, run);
    while (cursor.Next()) {
        const int i = cursor.index();
        const uint8_t code = run.codes[i];
        RECT box{cursor.left(), top, cursor.right(), bottom};
        if (cursor.ownBox()) narrowed = false;
        if (code == HolamCode) narrowed = true;
        if (narrowed) box.right = box.left + HolamBox;
        if (i < from) break;
        const bool drawn = i < to;

        if (!PointsShown()) {
            // Without points: the bare letter in its box, nothing for a point.
            WCHAR bare[2] = {0, 0};
            if (drawn && !IsMarkCode(code) && BookCodeUnits(code, bare)) DrawUnit(dc, bare[0], &box);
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
        if (second == HolamUnit) {
            // The holam straddles the letter's left edge, and the points
            // before the letter go into its box.
            RECT holam{box.left - 2, box.top, box.left + 1, box.bottom};
            if (drawn) {
                DrawUnit(dc, first, &box);
                DrawUnit(dc, second, &holam);
            }
            narrowed = true;
        } else if (drawn) {
            DrawUnit(dc, first, &box);
            if (second) DrawUnit(dc, second, &box);
        }
    }
    if (oldMode) SetBkMode(dc, oldMode);
}

}  // namespace

int DrawBookTextByChar(TextView* view, const uint8_t* codes, int count, const RECT* area)
{
    if (!view || !codes || !area) return ViewMissing;
    const PlacedRun run{codes, count, area->left, area->right - area->left, 0};
    DrawByChar(view, run, 0, count, area->top, area->bottom);
    return ViewDone;
}

void DrawRunPart(TextView* view, const PlacedRun& run, int from, int to, int y, int h)
{
    if (!view || !run.codes || from >= to) return;
    if (CurrentMappingMode() == MappingUnicode) {
        DrawByChar(view, run, from, to, y, y + h);
    } else if (from == 0 && to == run.count) {
        DrawBookText(view->dc, run.codes, run.count, run.x, y, run.width, h);
    } else {
        // The part as one piece, centred where its codes stand.
        const RunSpan span = PlacedRun_Span(view->widths, run, from, to);
        DrawBookText(view->dc, run.codes + from, to - from, span.left, y, span.right - span.left, h);
    }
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
