// The selection of a text view: carets kept whole, put in reading order,
// found under the pointer and painted.
//
// The strings that hold the two carets are found by walking the records
// from the lesson's start; everything else works from those two strings,
// so painting a row asks only which of them its offset lies in.
#include "view/selection.h"

#include <utility>

#include "view/placed_run.h"
#include "view/view_internal.h"

namespace {

// A run that covers any string it is asked about.
constexpr int WholeStringEnd = 0x10000;

struct StringBounds {
    bool found;
    int begin;  // offset of the string's first code
    int end;    // offset of its terminating 0
    bool reversed;
};

StringBounds StringHolding(const LessonText* text, int offset)
{
    for (const uint8_t* record = text; !Record_IsEnd(record); record = Record_Next(record)) {
        const int begin = static_cast<int>(Record_String(record) - text);
        const int end = begin + Record_StringLength(record);
        if (offset < begin) break;
        if (offset <= end) {
            const bool reversed = !Record_IsRule(record) && (Record_Attribute(record) & ReversedBit);
            return StringBounds{true, begin, end, reversed};
        }
    }
    return StringBounds{false, 0, 0, false};
}

// A caret between points and the letter they stand over moves before the
// points; points at a string's end have no letter and keep their caret.
int WholeCaret(const LessonText* text, const StringBounds& bounds, int caret)
{
    if (text[caret] == 0) return caret;
    while (caret > bounds.begin && IsMarkCode(text[caret - 1])) --caret;
    return caret;
}

// How far into the reading of the lesson a caret lies, as a pair compared
// in order.
struct ReadingPlace {
    int string;
    int along;
    bool operator<(const ReadingPlace& other) const
    {
        return string != other.string ? string < other.string : along < other.along;
    }
};

ReadingPlace PlaceOf(const StringBounds& bounds, int caret)
{
    return ReadingPlace{bounds.begin, bounds.reversed ? bounds.end - caret : caret - bounds.begin};
}

// The caret nearest x in a run, where the run's cursor places its codes:
// before a character (a letter with the points stored before it) when x
// lies left of the middle of its box, else after it.
int CaretInRun(const TextView* view, const PlacedRun& run, int x)
{
    const int base = static_cast<int>(run.codes - view->text);
    int caret = base + run.count;
    RunCursor cursor(view->widths, run);
    while (cursor.Next()) {
        if (!cursor.ownBox()) continue;
        // Boxes further left end further left: once x is past a middle it is
        // past every middle left of it.
        if (x >= cursor.left() + (cursor.right() - cursor.left()) / 2) break;
        int start = cursor.index();
        while (start > 0 && IsMarkCode(run.codes[start - 1])) --start;
        caret = base + start;
    }
    return caret;
}

int DistanceTo(const PlacedRun& run, int x)
{
    if (x < run.x) return run.x - x;
    if (x >= run.x + run.width) return x - (run.x + run.width) + 1;
    return 0;
}

// The caret nearest x on a line whose style is selected: in its text, or
// in its hanging word when that is nearer.
int CaretOnLine(TextView* view, const LineRecord* line, int x)
{
    if (Line_IsRule(line)) return line->start;
    PlacedRun runs[2];
    int count = 0;
    if (line->hang) runs[count++] = Line_HangingRun(view, line);
    runs[count++] = Line_TextRun(view, line);
    const PlacedRun* nearest = &runs[0];
    for (int i = 1; i < count; ++i)
        if (DistanceTo(runs[i], x) < DistanceTo(*nearest, x)) nearest = &runs[i];
    return CaretInRun(view, *nearest, x);
}

}  // namespace

bool TextView_HasSelection(const TextView* view) { return view && view->text && view->selAnchor != view->selFocus; }

void TextView_ClearSelection(TextView* view)
{
    if (!view) return;
    view->selAnchor = 0;
    view->selFocus = 0;
}

void TextView_Select(TextView* view, int anchor, int focus)
{
    if (!view) return;
    TextView_ClearSelection(view);
    if (!view->text) return;
    const StringBounds from = StringHolding(view->text, anchor);
    const StringBounds to = StringHolding(view->text, focus);
    if (!from.found || !to.found) return;
    view->selAnchor = static_cast<uint16_t>(WholeCaret(view->text, from, anchor));
    view->selFocus = static_cast<uint16_t>(WholeCaret(view->text, to, focus));
}

void TextView_SelectAll(TextView* view)
{
    if (!view) return;
    TextView_ClearSelection(view);
    if (!view->text || Record_IsEnd(view->text)) return;
    const uint8_t* last = view->text;
    for (const uint8_t* record = view->text; !Record_IsEnd(record); record = Record_Next(record)) last = record;
    const StringBounds first = StringHolding(view->text, static_cast<int>(Record_String(view->text) - view->text));
    const StringBounds closing = StringHolding(view->text, static_cast<int>(Record_String(last) - view->text));
    TextView_Select(view, first.reversed ? first.end : first.begin, closing.reversed ? closing.begin : closing.end);
}

SelectedRun TextView_WordAround(const TextView* view, int caret)
{
    if (!view || !view->text) return SelectedRun{0, 0};
    const StringBounds bounds = StringHolding(view->text, caret);
    if (!bounds.found) return SelectedRun{0, 0};
    int from = caret, to = caret;
    while (from > bounds.begin && view->text[from - 1] != SpaceCode) --from;
    while (to < bounds.end && view->text[to] != SpaceCode) ++to;
    return SelectedRun{from, to};
}

SelectedRun TextView_StringAround(const TextView* view, int caret)
{
    if (!view || !view->text) return SelectedRun{0, 0};
    const StringBounds bounds = StringHolding(view->text, caret);
    if (!bounds.found) return SelectedRun{0, 0};
    return SelectedRun{bounds.begin, bounds.end};
}

SelectionBounds TextView_SelectionBounds(const TextView* view)
{
    SelectionBounds bounds{};
    if (!TextView_HasSelection(view)) return bounds;
    StringBounds a = StringHolding(view->text, view->selAnchor);
    StringBounds b = StringHolding(view->text, view->selFocus);
    if (!a.found || !b.found) return bounds;
    int start = view->selAnchor, end = view->selFocus;
    if (PlaceOf(b, end) < PlaceOf(a, start)) {
        std::swap(a, b);
        std::swap(start, end);
    }
    bounds.any = true;
    bounds.start = start;
    bounds.startStringBegin = a.begin;
    bounds.startStringEnd = a.end;
    bounds.startReversed = a.reversed;
    bounds.end = end;
    bounds.endStringBegin = b.begin;
    bounds.endStringEnd = b.end;
    bounds.endReversed = b.reversed;
    return bounds;
}

SelectedRun Selection_RunAt(const SelectionBounds& bounds, int offset)
{
    if (!bounds.any || offset < bounds.startStringBegin || offset > bounds.endStringEnd) return SelectedRun{0, 0};
    const bool inStart = offset <= bounds.startStringEnd;
    const bool inEnd = offset >= bounds.endStringBegin;
    if (inStart && inEnd) {
        return bounds.startReversed ? SelectedRun{bounds.end, bounds.start} : SelectedRun{bounds.start, bounds.end};
    }
    if (inStart) {
        return bounds.startReversed ? SelectedRun{bounds.startStringBegin, bounds.start}
                                    : SelectedRun{bounds.start, bounds.startStringEnd};
    }
    if (inEnd) {
        return bounds.endReversed ? SelectedRun{bounds.end, bounds.endStringEnd} : SelectedRun{bounds.endStringBegin, bounds.end};
    }
    return SelectedRun{0, WholeStringEnd};
}

int TextView_CaretAt(TextView* view, int x, int y)
{
    if (!view || !view->text || !view->lines || !view->lines[0].flags) return -1;
    const FirstRow first = TextView_FindFirstRow(view);
    const LineRecord* chosen = nullptr;
    int top = first.y, rest = first.rest;
    for (const LineRecord* line = first.line; line->flags && rest >= line->height; ++line) {
        chosen = line;
        int bottom = top + line->height;
        if (Line_EndsParagraph(line)) bottom += line->height;
        if (y < bottom) break;
        rest -= bottom - top;
        top = bottom;
    }
    if (!chosen) chosen = first.line;
    if (!chosen->flags) return -1;
    HFONT remembered = TextView_SelectStyle(view, Line_IsRule(chosen) ? 1 : chosen->flags);
    const int caret = CaretOnLine(view, chosen, x);
    SelectObject(view->dc, remembered);
    return caret;
}

int TextView_PaintSelection(TextView* view)
{
    if (!view || !view->text || !view->lines) return ViewMissing;
    if (!TextView_HasSelection(view)) return ViewDone;
    // The whole pane, clipped to it as a paint is.
    const int oldLevel = SaveDC(view->dc);
    IntersectClipRect(view->dc, view->x, view->y, view->x + view->width, view->y + view->height);
    PaintSelectionRows(view, WholePane);
    if (oldLevel) RestoreDC(view->dc, oldLevel);
    return ViewDone;
}

void PaintSelectionRows(TextView* view, const RowBand& band)
{
    const SelectionBounds bounds = TextView_SelectionBounds(view);
    if (!bounds.any) return;
    const COLORREF back = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF fore = GetSysColor(COLOR_HIGHLIGHTTEXT);
    const FirstRow first = TextView_FindFirstRow(view);
    uint8_t current = 0;
    HFONT remembered = nullptr;

    int y = first.y, rest = first.rest;
    for (const LineRecord* line = first.line; line->flags && rest >= line->height; ++line) {
        if (!Line_IsRule(line) && RowBand_Reaches(band, y, line->height)) {
            const SelectedRun run = Selection_RunAt(bounds, line->start);
            int reachFirst = 0, reachLast = 0;
            Line_Reach(view->text, line, &reachFirst, &reachLast);
            if (run.from < run.to && run.from <= reachLast && run.to > reachFirst) {
                if (!remembered || ((line->flags ^ current) & StyleMask)) {
                    HFONT old = TextView_SelectStyle(view, line->flags);
                    if (!remembered) remembered = old;
                }
                current = line->flags;
                DrawMarkedLine(view, line, y, MarkedRun{run.from, run.to, back, fore});
            }
        }
        y += line->height;
        rest -= line->height;
        if (Line_EndsParagraph(line)) {
            y += line->height;
            rest -= line->height;
        }
    }
    if (remembered) SelectObject(view->dc, remembered);
}

namespace {

// The part of a string's selected run that lies on a line; none is {0, 0}.
SelectedRun RunOnLine(const SelectionBounds& bounds, const LessonText* text, const LineRecord* line)
{
    if (!bounds.any) return SelectedRun{0, 0};
    int first = 0, last = 0;
    Line_Reach(text, line, &first, &last);
    const SelectedRun run = Selection_RunAt(bounds, line->start);
    const int from = run.from > first ? run.from : first;
    const int to = run.to < last ? run.to : last;
    return from < to ? SelectedRun{from, to} : SelectedRun{0, 0};
}

}  // namespace

int TextView_PaintSelectionChange(TextView* view, const SelectionBounds& before, COLORREF paper)
{
    if (!view || !view->text || !view->lines) return ViewMissing;
    const SelectionBounds now = TextView_SelectionBounds(view);
    const FirstRow first = TextView_FindFirstRow(view);
    // The rows whose selected codes changed, as one band of pixel rows.
    int rows = 0;
    RowBand band{0, 0};
    int y = first.y, rest = first.rest;
    for (const LineRecord* line = first.line; line->flags && rest >= line->height; ++line) {
        if (!Line_IsRule(line)) {
            const SelectedRun was = RunOnLine(before, view->text, line);
            const SelectedRun is = RunOnLine(now, view->text, line);
            if (was.from != is.from || was.to != is.to) {
                // A marked run's ground reaches a pixel past its row.
                if (!rows++) band.top = y - 1;
                band.bottom = y + line->height + 1;
            }
        }
        y += line->height;
        rest -= line->height;
        if (Line_EndsParagraph(line)) {
            y += line->height;
            rest -= line->height;
        }
    }
    if (rows) TextView_PaintBand(view, band, paper);
    return rows;
}
