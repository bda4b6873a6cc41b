// The font chooser's preview text: a pointed sentence of the book, so that
// a face can be judged on the text it will show, in place of the mapping
// mode's bare alphabet that the handheld showed.
//
// The sentence comes from the lesson the reader shows: its first paragraph
// of body text that carries points. Records are stored in the order they
// are drawn (a right-to-left record reversed), and the preview draws its
// text as given, so the preview is the drawn order of the sentence's first
// words: as many as fit the preview's width, up to the sentence's end.
//
// FIXME: the preview is one line of the main text in the edit control's
// one colour; a commentary headword in the commentary's tint beside it
// would show how the two panes look in the face.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "view/lesson_records.h"

// The first text record of text that reads as a pointed sentence of body
// text (no title, a few words, points among its codes); null when there is
// none or no text.
const uint8_t* FontPreview_FindSentence(const LessonText* text);

// The drawn order of the record's first words in mapping mode mode, with
// the points: the widest run of whole words, from the reading start, that
// the font selected into dc draws within width pixels (always at least the
// first word), ending at the sentence's end at the latest.
std::u16string FontPreview_Fit(HDC dc, const uint8_t* record, int32_t mode, int width);
