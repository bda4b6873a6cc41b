// The positions of a placed run's codes, and the placed runs of a line.
#include "view/placed_run.h"

#include "view/view_internal.h"

int CountGaps(const uint8_t* codes, int count)
{
    int last = count - 1;
    while (last >= 0 && codes[last] == SpaceCode) --last;
    int gaps = 0;
    for (int i = 1; i < last; ++i)
        if (codes[i] == SpaceCode && codes[i - 1] != SpaceCode) ++gaps;
    return gaps;
}

int CodeAdvance(const uint16_t* widths, uint8_t code)
{
    if (!widths || IsMarkCode(code) || code < WidthTableFirst || code >= WidthTableFirst + WidthTableSize) return 0;
    return widths[code - WidthTableFirst];
}

RunCursor::RunCursor(const uint16_t* widths, const PlacedRun& run)
    : widths_(widths), run_(run), gaps_(run.spread > 0 ? CountGaps(run.codes, run.count) : 0), index_(run.count),
      pen_(run.x + run.width), left_(run.x), right_(run.x + run.width)
{ }

bool RunCursor::Next()
{
    if (index_ <= 0) return false;
    --index_;
    const uint8_t code = run_.codes[index_];
    if (IsMarkCode(code)) {
        // A point keeps the box of the letter to its right.
        inkPassed_ = true;
        ownBox_ = false;
        return true;
    }
    int width = CodeAdvance(widths_, code);
    if (code != SpaceCode) {
        inkPassed_ = true;
    } else if (gaps_ > 0 && inkPassed_ && index_ > 0 && run_.codes[index_ - 1] != SpaceCode) {
        // The leftmost space of a gap takes the gap's share; gaps are
        // passed from the right, in reading order.
        width += run_.spread / gaps_ + (gapsPassed_ < run_.spread % gaps_ ? 1 : 0);
        ++gapsPassed_;
    }
    right_ = pen_;
    left_ = pen_ - width;
    pen_ = left_;
    ownBox_ = true;
    return true;
}

PlacedRun Line_TextRun(const TextView* view, const LineRecord* line)
{
    const uint8_t* codes = view->text + line->start;
    if (line->hang && !Line_IsReversed(line)) codes += Line_HangingWord(view->text, line).span;
    return PlacedRun{codes, line->length, Line_X(line), line->width, line->spread};
}

PlacedRun Line_HangingRun(const TextView* view, const LineRecord* line)
{
    const HangingWord word = Line_HangingWord(view->text, line);
    if (!word.codes) return PlacedRun{view->text + line->start, 0, Line_X(line), 0, 0};
    if (Line_IsReversed(line)) {
        // Right of the text, as much of the word as its column holds.
        int32_t width = line->hang, count = word.count;
        MeasureByWidths(view->widths, word.codes, &width, &count);
        return PlacedRun{word.codes, count, Line_X(line) + line->width + line->hang - width, width, 0};
    }
    int width = 0;
    for (int i = 0; i < word.count; ++i) width += CodeAdvance(view->widths, word.codes[i]);
    return PlacedRun{word.codes, word.count, Line_X(line) - line->hang, width, 0};
}

RunSpan PlacedRun_Span(const uint16_t* widths, const PlacedRun& run, int from, int to)
{
    RunSpan span{0, 0};
    bool any = false;
    RunCursor cursor(widths, run);
    while (cursor.Next() && cursor.index() >= from) {
        if (cursor.index() >= to || !cursor.ownBox()) continue;
        if (!any) span.right = cursor.right();
        span.left = cursor.left();
        any = true;
    }
    return span;
}
