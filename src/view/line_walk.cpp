// Walking the line table: the first row shown, and where a line's hanging
// word and its reach in the text lie.
//
// In an ordinary record the first line starts at its hanging word, so the
// line covers the word, its spaces and then its own codes. In a reversed
// record the stored string runs opposite to the reading order: the first
// line's codes come first, then the spaces, then the hanging word up to the
// string's end (spaces the reading order had before the word follow it
// there, and are not part of it).
#include "view/view_internal.h"

FirstRow TextView_FindFirstRow(TextView* view)
{
    if (view->topRow > view->totalRows) view->topRow = view->maxTopRow;
    int rows = 0;
    const LineRecord* line = view->lines;
    while (line->flags && rows < view->topRow) {
        rows += Line_EndsParagraph(line) ? 2 : 1;
        ++line;
    }
    FirstRow first{line, view->y, view->height};
    // The top row is the blank row after a paragraph end.
    if (rows > view->topRow) {
        first.y += line[-1].height;
        first.rest -= line[-1].height;
    }
    return first;
}

HangingWord Line_HangingWord(const LessonText* text, const LineRecord* line)
{
    HangingWord word{nullptr, 0, 0};
    if (!text || !line->hang || Line_IsRule(line)) return word;
    if (Line_IsReversed(line)) {
        const uint8_t* codes = text + line->start + line->length;
        while (*codes == SpaceCode) ++codes;
        int count = 0;
        while (codes[count] != 0 && codes[count] != SpaceCode) ++count;
        word.codes = codes;
        word.count = count;
        word.span = count;
        return word;
    }
    const uint8_t* codes = text + line->start;
    int count = 0;
    while (codes[count] != 0 && codes[count] != SpaceCode) ++count;
    int span = count;
    while (codes[span] == SpaceCode) ++span;
    word.codes = codes;
    word.count = count;
    word.span = span;
    return word;
}

void Line_Reach(const LessonText* text, const LineRecord* line, int* first, int* last)
{
    *first = line->start;
    *last = line->start + line->length;
    const HangingWord word = Line_HangingWord(text, line);
    if (!word.codes) return;
    if (Line_IsReversed(line)) *last = static_cast<int>(word.codes - text) + word.count;
    else *last += word.span;
}
