// Scroll metrics: the largest useful top row, and moving the top row by
// rows or to the line holding a text offset.
#include "view/text_view.h"
#include "view/view_internal.h"

int TextView_ComputeMaxTopRow(TextView* view)
{
    if (!view || !view->lines || view->totalRows == 0 || view->lineCount == 0) return ViewMissing;
    // Walk up from the last line while whole rows still fit the pane.
    int rest = static_cast<int16_t>(view->height);
    int rows = 0;
    for (int i = view->lineCount - 1; i >= 0; --i) {
        const LineRecord& line = view->lines[i];
        if (rest < line.height) break;
        rest -= line.height;
        ++rows;
        if (line.flags & ParagraphEnd) {
            rest -= line.height;
            ++rows;
        }
    }
    // The text row above a paragraph gap that did not fit.
    if (rest < 0) --rows;
    view->maxTopRow = static_cast<uint16_t>(view->totalRows - rows);
    return view->maxTopRow;
}

int TextView_ScrollToOffset(TextView* view, int offset)
{
    if (!view || !view->lines) return 0;
    int rows = 0;
    for (const LineRecord* line = view->lines; line->flags; ++line) {
        int first = 0, last = 0;
        Line_Reach(view->text, line, &first, &last);
        if (first <= offset && offset <= last) {
            view->topRow = static_cast<uint16_t>(rows < view->maxTopRow ? rows : view->maxTopRow);
            return 1;
        }
        rows += Line_EndsParagraph(line) ? 2 : 1;
    }
    return 0;
}

ScrollResult TextView_Scroll(TextView* view, int delta, int paint, int stopAtEnd)
{
    if (!view) return ScrollResult::NoView;
    int64_t row = static_cast<int64_t>(view->topRow) + delta;
    if (row < 0) {
        row = 0;
    } else {
        // At or past the end already, a move that does not go up is refused.
        if ((stopAtEnd || row > view->totalRows) && row >= view->topRow && view->topRow >= view->maxTopRow)
            return ScrollResult::Stayed;
        if (row > view->totalRows) row = view->maxTopRow;
    }
    if (paint == 1 && row == view->topRow) return ScrollResult::Stayed;
    const bool moved = row != view->topRow;
    if (moved) view->topRow = static_cast<uint16_t>(row);
    if (paint) return TextView_Paint(view, 1) == ViewDone ? ScrollResult::Painted : ScrollResult::PaintFailed;
    return moved ? ScrollResult::Moved : ScrollResult::Stayed;
}
