// A lesson as plain UTF-16 text, the first step of Copy and Append.
//
// Every record becomes one line ended by CR LF: a text record its converted
// string followed by its indent as spaces, a rule record its length as
// hyphen-minus characters (p for p up to 160, 2 x (p - 160) above). A
// record that ends a paragraph is followed by one more CR LF. The text ends
// with a 0 unit. A counting pass sizes the buffer and a writing pass fills
// it; the writer never goes past the size it is given.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "view/lesson_records.h"

// The message the main window shows when the text does not fit its buffer;
// the rendering itself only reports PlainTextOverflow.
extern const WCHAR PlainTextOverflowMessage[];

// Counts the records, R, plus the records that end a paragraph, P, and
// returns R + P. Out-parameters, each optional: textRoom, the units the
// converted strings may take (the larger of B + B / 2, B being the bytes
// before the final 0, and the units the strings convert to in the current
// mapping mode); shortRules and longRules, the dashes of rules up to and
// above 160; indents, the sum of the text records' indents.
size_t PlainTextMeasure(const LessonText* text, size_t* textRoom, size_t* shortRules, size_t* longRules, size_t* indents);

// A buffer from SafeAlloc with room for the whole text and its 0; its size
// in bytes goes to size when given. The caller frees it with free().
WCHAR* PlainTextAlloc(const LessonText* text, size_t* size);

// Writes the dashes of a rule record at out; returns the position after them.
WCHAR* WriteRule(const uint8_t* record, WCHAR* out);

// What RenderPlainText reports.
constexpr int PlainTextDone = 0;
constexpr int PlainTextOverflow = 1;
constexpr int PlainTextNoMemory = 2;

// Writes the text into buffer, size bytes, the runs reversed as the Reverse
// option says. Returns PlainTextDone; PlainTextOverflow when the text with
// its 0 does not fit (nothing is written past size); PlainTextNoMemory when
// the conversion buffer could not be had. It shows nothing: telling the
// user is the caller's part.
int RenderPlainText(const LessonText* text, WCHAR* buffer, size_t size);
// RenderPlainText with the runs reversed when reversed says so, whatever
// the Reverse option is.
int PlainText_Render(const LessonText* text, WCHAR* buffer, size_t size, bool reversed);
