// Painting a laid-out view: the rows that fit wholly from the top row
// down, then the highlighted range over them.
//
// Fonts switch only between lines of different styles. Rules are 1-pixel
// lines across the middle of their row. A record's hanging word stands in
// its column: left of the text in ordinary records, right of it in
// reversed ones. The highlight pass walks the same rows again and redraws
// only the marked codes, blue on yellow, where the line's placed runs put
// them (view/placed_run.h); the selection's pass after it does the same in
// the selection colours.
#include "view/placed_run.h"
#include "view/selection.h"
#include "view/text_view.h"
#include "view/view_internal.h"

namespace {

uint8_t StartingAttribute(const LineRecord* line) { return (line->flags == 0 || Line_IsRule(line)) ? 1 : line->flags; }

void DrawRule(TextView* view, const LineRecord* line, int y)
{
    const int x = Line_X(line);
    const int middle = y + line->height / 2;
    const Box rule{x, middle, line->width, 1};
    FillBox(view->dc, &rule, Colours_Ink());
}

void DrawTextLine(TextView* view, const LineRecord* line, int row)
{
    // The text is centred in a box of the row's height, moved by the line's
    // shift so that its ink stays inside the row.
    const int y = row + line->shift;
    if (line->hang) {
        if (Line_IsReversed(line)) {
            const PlacedRun word = Line_HangingRun(view, line);
            DrawRunPart(view, word, 0, word.count, y, line->height);
        } else {
            const HangingWord word = Line_HangingWord(view->text, line);
            int32_t width = line->hang, count = word.count;
            MeasureBookText(view->dc, word.codes, &width, &count);
            DrawBookText(view->dc, word.codes, count, Line_X(line) - line->hang, y, width, line->height);
        }
    }
    const PlacedRun run = Line_TextRun(view, line);
    DrawRunPart(view, run, 0, run.count, y, line->height);
}

}  // namespace

void DrawMarkedLine(TextView* view, const LineRecord* line, int y, const MarkedRun& run)
{
    if (line->hang) DrawMarkedPart(view, view->text, Line_HangingRun(view, line), y, line->height, run, line->shift);
    DrawMarkedPart(view, view->text, Line_TextRun(view, line), y, line->height, run, line->shift);
}

namespace {

// Keeps every drawing of a pass inside the pane: a marked run's band reaches
// a pixel above and below its row, and a glyph may reach past its row.
class PaneClip {
public:
    PaneClip(const TextView* view, const RowBand& band) : dc_(view->dc)
    {
        SaveDC(dc_);
        const int top = band.top > view->y ? band.top : view->y;
        const int bottom = band.bottom < view->y + view->height ? band.bottom : view->y + view->height;
        IntersectClipRect(dc_, view->x, top, view->x + view->width, bottom);
    }
    ~PaneClip() { RestoreDC(dc_, -1); }
    PaneClip(const PaneClip&) = delete;
    PaneClip& operator=(const PaneClip&) = delete;

private:
    HDC dc_;
};

// The text of the rows, then the highlight and the selection over them.
int PaintPasses(TextView* view, const RowBand& band)
{
    const FirstRow first = TextView_FindFirstRow(view);
    uint8_t current = StartingAttribute(first.line);
    const COLORREF oldText = GetTextColor(view->dc);
    HFONT remembered = TextView_SelectStyle(view, current | SelectWithColour);

    view->rowsShown = 0;
    int y = first.y, rest = first.rest;
    for (const LineRecord* line = first.line; line->flags && rest >= line->height; ++line) {
        if (!RowBand_Reaches(band, y, line->height)) {
            // Outside the band: nothing drawn.
        } else if (Line_IsRule(line)) {
            DrawRule(view, line, y);
        } else {
            if ((line->flags ^ current) & StyleMask) TextView_SelectStyle(view, line->flags | SelectWithColour);
            current = line->flags;
            DrawTextLine(view, line, y);
        }
        y += line->height;
        rest -= line->height;
        ++view->rowsShown;
        // The blank row after a paragraph end counts even when it does not fit.
        if (Line_EndsParagraph(line)) {
            y += line->height;
            rest -= line->height;
            ++view->rowsShown;
        }
    }
    SelectObject(view->dc, remembered);
    SetTextColor(view->dc, oldText);
    if (view->markStart || view->markEnd) PaintHighlightRows(view, band);
    if (TextView_HasSelection(view)) PaintSelectionRows(view, band);
    return ViewDone;
}

}  // namespace

namespace {

// A glyph may stand this far past its advance, a point below or beside its
// letter included.
constexpr int InkGuard = 8;

// The horizontal span the rows shown would draw in: each line's text with
// its hanging word, and a guard either side.
void InkSpan(TextView* view, int* left, int* right)
{
    const FirstRow first = TextView_FindFirstRow(view);
    int l = view->columnX, r = view->columnX + view->columnWidth;
    int rest = first.rest;
    for (const LineRecord* line = first.line; line->flags && rest >= line->height; ++line) {
        const int x = Line_X(line);
        if (x - line->hang < l) l = x - line->hang;
        if (x + line->width + line->hang > r) r = x + line->width + line->hang;
        rest -= Line_EndsParagraph(line) ? 2 * line->height : line->height;
    }
    *left = l - InkGuard;
    *right = r + InkGuard;
}

// Fills what a whole paint must: the whole pane the first time and after
// the pane, its column or the paper's colour changed; else only the column and the spans of the
// lines drawn last time and now, as the wide margins of the pane are paper
// already. On a maximised window that is a quarter of the pane.
void ErasePane(TextView* view, int left, int right)
{
    const COLORREF paper = Colours_Paper();
    const bool same = view->filledWidth > 0 && view->filledPaper == paper && view->filledX == view->x &&
                      view->filledY == view->y && view->filledWidth == view->width && view->filledHeight == view->height &&
                      view->filledColumnX == view->columnX && view->filledColumnWidth == view->columnWidth;
    Box box{view->x, view->y, view->width, view->height};
    if (same) {
        const int from = left < view->inkLeft ? left : view->inkLeft;
        const int to = right > view->inkRight ? right : view->inkRight;
        box.left = from > view->x ? from : view->x;
        box.width = (to < view->x + view->width ? to : view->x + view->width) - box.left;
    }
    if (box.width > 0) FillBox(view->dc, &box, paper);
    view->filledPaper = paper;
    view->filledX = view->x;
    view->filledY = view->y;
    view->filledWidth = view->width;
    view->filledHeight = view->height;
    view->filledColumnX = view->columnX;
    view->filledColumnWidth = view->columnWidth;
}

}  // namespace

int TextView_Paint(TextView* view, int erase)
{
    if (!view || !view->text || !view->lines) return ViewMissing;
    const PaneClip clip(view, WholePane);
    int left = 0, right = 0;
    InkSpan(view, &left, &right);
    if (erase) {
        ErasePane(view, left, right);
    } else {
        // Nothing was erased: the ink drawn before stays beside the new.
        if (view->inkLeft < left) left = view->inkLeft;
        if (view->inkRight > right) right = view->inkRight;
    }
    view->inkLeft = left;
    view->inkRight = right;
    return PaintPasses(view, WholePane);
}

int TextView_PaintBand(TextView* view, const RowBand& band, COLORREF paper)
{
    if (!view || !view->text || !view->lines) return ViewMissing;
    if (band.bottom <= band.top) return ViewDone;
    const PaneClip clip(view, band);
    HBRUSH brush = CreateSolidBrush(paper);
    if (brush) {
        const RECT box{view->x, band.top, view->x + view->width, band.bottom};
        FillRect(view->dc, &box, brush);
        DeleteObject(brush);
    }
    const int32_t rowsShown = view->rowsShown;
    const int result = PaintPasses(view, band);
    view->rowsShown = rowsShown;
    return result;
}

int TextView_PaintHighlight(TextView* view)
{
    if (!view || !view->text || !view->lines) return ViewMissing;
    const PaneClip clip(view, WholePane);
    PaintHighlightRows(view, WholePane);
    return ViewDone;
}

void PaintHighlightRows(TextView* view, const RowBand& band)
{
    const FirstRow first = TextView_FindFirstRow(view);
    uint8_t current = StartingAttribute(first.line);
    HFONT remembered = TextView_SelectStyle(view, current);

    int y = first.y, rest = first.rest;
    for (const LineRecord* line = first.line; line->flags && rest >= line->height; ++line) {
        if (!Line_IsRule(line) && RowBand_Reaches(band, y, line->height)) {
            int from = 0, to = 0;
            Line_Reach(view->text, line, &from, &to);
            if (view->markEnd >= from && view->markStart <= to) {
                if ((line->flags ^ current) & StyleMask) TextView_SelectStyle(view, line->flags);
                current = line->flags;
                DrawMarkedLine(
                    view, line, y,
                    MarkedRun{view->markStart, view->markEnd, Colours_Current().markPaper, Colours_Current().titleInk});
            }
        }
        y += line->height;
        rest -= line->height;
        if (Line_EndsParagraph(line)) {
            y += line->height;
            rest -= line->height;
        }
    }
    SelectObject(view->dc, remembered);
}

void TextView_DrawMarked(TextView* view, const LessonText* text, const uint8_t* codes, int count, int x, int y, int lineHeight)
{
    if (!view || !codes) return;
    int width = 0;
    for (int i = 0; i < count && codes[i]; ++i) width += CodeAdvance(view->widths, codes[i]);
    DrawMarkedPart(view, text, PlacedRun{codes, count, x, width, 0}, y, lineHeight,
                   MarkedRun{view->markStart, view->markEnd, Colours_Current().markPaper, Colours_Current().titleInk});
}

void DrawMarkedPart(TextView* view, const LessonText* text, const PlacedRun& placed, int y, int lineHeight, const MarkedRun& run,
                    int shift)
{
    if (!view || !text || !placed.codes) return;
    const int base = static_cast<int>(placed.codes - text);
    const int from = run.from - base > 0 ? run.from - base : 0;
    const int to = run.to - base < placed.count ? run.to - base : placed.count;
    if (from >= to) return;
    const RunSpan span = PlacedRun_Span(view->widths, placed, from, to);

    HDC dc = view->dc;
    HBRUSH brush = CreateSolidBrush(run.back);
    if (brush) {
        const RECT band{span.left, y - 1, span.right, y + lineHeight + 1};
        if (span.right > span.left) FillRect(dc, &band, brush);
    }
    const COLORREF oldText = SetTextColor(dc, run.fore);
    const COLORREF oldBack = SetBkColor(dc, run.back);
    DrawRunPart(view, placed, from, to, y + shift, lineHeight);
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
    if (brush) DeleteObject(brush);
}
