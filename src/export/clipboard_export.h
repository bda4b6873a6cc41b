// Copy and Append to ClipBoard: the lesson of a view on the clipboard.
//
// The lesson is rendered as plain text first, in reading order whatever the
// Reverse option says (the option turns runs for the screen only). In the
// code page mapping modes that text goes to the clipboard as
// CF_UNICODETEXT; in the Unicode mode (FontAsciiBase above 256) it becomes
// an RTF document in the registered format "Rich Text Format", and the same
// text, its presentation forms taken apart as the document has them, goes
// beside it as CF_UNICODETEXT for programs that paste plain text. Copy
// replaces what the clipboard holds; Append adds the lesson behind the old
// text, or inside the old document after a red separator line, or (in the
// Unicode mode, when another program left text and no document) into a new
// document that begins with that text. The clipboard is emptied first, and
// the clipboard owns the blocks it is given; every other block is freed
// before the export returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

struct TextView;

// The export mode: RTF above this FontAsciiBase, Unicode text otherwise.
constexpr int32_t RtfExportAbove = 256;

// Whether the export renders the book's runs reversed: in the Unicode mode,
// where that turns the book's drawing order into the reading order other
// programs lay out themselves; never in the code page modes, whose text goes
// out in the order it is drawn. The Reverse option plays no part.
bool Export_ReversesRuns();

// The plain text Copy gives other programs for a rendered text: in the
// Unicode mode each presentation form of the decomposition table as its
// letter and points, as the RTF document has them; the text itself
// otherwise.
std::u16string Export_PlainText(const WCHAR* rendered);

// The lesson of view as plain text, rendered with its runs reversed when
// reversed says so: a block from SafeAlloc that the caller frees, or null.
// result gets what the rendering reported (PlainTextDone, PlainTextOverflow
// or PlainTextNoMemory); null with PlainTextDone when there is no view, no
// text or no memory for the buffer.
WCHAR* Export_RenderView(const TextView* view, bool reversed, int* result);

// Copy (append 0) or Append (append 1) the lesson of view, rendered as
// Export_ReversesRuns says. Nothing happens without a view or a text.
// Returns what the rendering reported: on PlainTextOverflow the command
// shows PlainTextOverflowMessage.
int ExportLesson(const TextView* view, int append);

// Puts the 0-terminated text on the clipboard as Unicode text, appended to
// the old text when append is not 0; in the Unicode mode hands it to
// ClipboardPutRtf.
void ClipboardPutText(const WCHAR* text, int append);

// Puts the text on the clipboard as an RTF document and, beside it, as the
// plain text Export_PlainText makes of it. Without an append, or with
// nothing old to append to, the document is a new one. Appending to a
// document, the old one gets the separator and the text inside it;
// appending to a text that is no document, a new document holds that text
// (escaped as the body is), the separator and the new text. An old document
// counts only when it begins with "{\rtf" (after blanks) and is more than
// blanks once its trailing blanks and closing brace are taken off; an old
// text only when it is more than blanks. The plain text beside an appended
// document is the clipboard's old text (with a line end when it has none at
// its end), the separator's line of asterisks with an empty line after it,
// and the new text.
void ClipboardPutRtf(const WCHAR* text, int append);

// A copy of the clipboard's data in format (0: CF_UNICODETEXT) in a block
// from SafeAlloc, without a terminating 0, its size in bytes in length:
// whole UTF-16 units up to the first 0 unit for Unicode text, the bytes up
// to the first 0 byte for any other format, never past the clipboard's
// block. Null, with length 0, when the clipboard cannot be opened or holds
// no such data.
uint8_t* ReadClipboard(size_t* length, UINT format);
