// A selection on the clipboard: the selected part of a lesson through the
// same paths as the whole lesson.
//
// The selection becomes a lesson of its own: every record it touches, each
// with only the run of its string that is selected, rules whole; the last
// record loses its indent and its paragraph end, as the selection ends
// where its last letter does. That lesson is rendered as a lesson is, and
// its closing line end is dropped, so each line of the result is the
// matching part of the same line of the whole lesson's export, converted,
// reversed and put into RTF the same way. A selection of the whole lesson
// is the lesson itself: it copies exactly what Copy of the lesson copies.
#pragma once

#include "platform/platform.h"
#include "view/lesson_records.h"

struct TextView;

// The selection of view as a lesson: a block from malloc, ended like a
// loaded lesson, that the caller frees; null without a selection or memory.
LessonText* Export_SelectionLesson(const TextView* view);

// The selection as plain text, rendered with its runs reversed when
// reversed says so (the whole lesson's rendering when it covers the whole
// lesson): a block the caller frees, or null; result as Export_RenderView
// gives it.
WCHAR* Export_RenderSelection(const TextView* view, bool reversed, int* result);

// Copy (append 0) or Append (append 1) the selection of view, or its whole
// lesson when it has none; returns what ExportLesson returns.
int ExportSelection(const TextView* view, int append);

// Offers the selection of view as the desktop's primary selection: exactly
// the plain text Copy of it gives other programs (Export_PlainText); gives
// the offer up without a selection.
void Export_OfferPrimary(const TextView* view);
