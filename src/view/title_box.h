// The lesson's title lines and the framed box that shows them over a pane
// after a search hit (TextView_DrawTitleBox in text_view.h).
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "view/lesson_records.h"

// One title line: its codes, their count and, once measured, their width.
struct TitleLine {
    const uint8_t* codes;
    int32_t count;
    int32_t width;
};

// Finds the title lines: the first record's string when its attribute is
// exactly 0xDC, and the string of the record after it (or of the first
// record when there is no 0xDC record) when that attribute is exactly
// 0xD1. Each result is cleared first; a missing line keeps codes null.
void FindTitleRecords(const LessonText* text, TitleLine* first, TitleLine* second);

// Draws thickness nested 1-pixel rectangles in colour, from box inwards,
// and leaves box shrunk by thickness pixels on every side. The inside is
// left as it was.
void DrawFrame(HDC dc, RECT* box, COLORREF colour, int thickness);
