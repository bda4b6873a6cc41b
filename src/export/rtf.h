// The RTF document of an export: the escaped body of a plain text, the
// header that starts a document and the separator that goes between two
// lessons of one document.
//
// The body is plain ASCII that an RTF reader turns back into exactly the
// text: spaces stay as they are, printable ASCII stays (backslash and
// braces escaped), every run of line ends becomes one "\par\par" with CR
// LF, and every other unit a "\u" escape in decimal, the Hebrew
// presentation forms of the decomposition table as their letters and
// points. A "\u" escape followed by a space or a digit ends with its
// delimiting space, which the reader takes as part of the escape. The body
// always ends in "\par\par" and CR LF.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

// The name of the registered clipboard format of RTF documents.
extern const WCHAR RtfFormatName[];

// "{\rtf1...\uc0" with CR LF: Hebrew font 0, colours black, white and red,
// right to left, right-aligned, 10 points, no fallback characters.
extern const char RtfHeader[];
constexpr size_t RtfHeaderLength = 180;
// A centred red line of five asterisks between two appended lessons.
extern const char RtfSeparator[];
constexpr size_t RtfSeparatorLength = 52;
// The separator as plain text: its line of asterisks, a line end and an
// empty line, as an RTF reader reads the separator back.
extern const WCHAR PlainSeparator[];
// "}" with CR LF and the terminating 0.
extern const char RtfClosing[];
constexpr size_t RtfClosingLength = 4;

// A row of the decomposition table: a presentation form and its letter and
// points; parts after the last are 0.
struct DecompositionRow {
    uint16_t form;
    uint16_t parts[3];
};

// The row of code, or none; codes up to U+05EA are never looked up.
const DecompositionRow* FindDecomposition(uint16_t code);

// Without out, the number of bytes to reserve for the body and its 0; with
// out, writes the body of the 0-terminated text and its 0, and returns the
// bytes written, the 0 not counted.
size_t RtfEscape(const WCHAR* text, char* out);

// The body in a block from SafeAlloc (the caller frees it with free()), or
// null after SafeAlloc's failure handling.
char* RtfBody(const WCHAR* text);
