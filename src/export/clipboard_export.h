// Copy and Append to ClipBoard: the lesson of a view on the clipboard.
//
// The lesson is rendered as plain text first. In the code page mapping
// modes that text goes to the clipboard as CF_UNICODETEXT; in the Unicode
// mode (FontAsciiBase above 256) it becomes an RTF document in the
// registered format "Rich Text Format". Copy replaces what the clipboard
// holds; Append adds the lesson behind the old text, or inside the old
// document after a red separator line. Either way the clipboard is emptied
// and holds exactly one format afterwards. The clipboard owns the block it
// is given; every other block is freed before the export returns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

struct TextView;

// The export mode: RTF above this FontAsciiBase, Unicode text otherwise.
constexpr int32_t RtfExportAbove = 256;

// The lesson of view as plain text, rendered with its runs reversed when
// reversed says so: a block from SafeAlloc that the caller frees, or null.
// result gets what the rendering reported (PlainTextDone, PlainTextOverflow
// or PlainTextNoMemory); null with PlainTextDone when there is no view, no
// text or no memory for the buffer.
WCHAR* Export_RenderView(const TextView* view, bool reversed, int* result);

// Copy (append 0) or Append (append 1) the lesson of view. In the Unicode
// mode the lesson is rendered with the Reverse option the other way. Nothing
// happens without a view or a text. Returns what the rendering reported:
// on PlainTextOverflow the command shows PlainTextOverflowMessage.
int ExportLesson(const TextView* view, int append);

// Puts the 0-terminated text on the clipboard as Unicode text, appended to
// the old text when append is not 0; in the Unicode mode hands it to
// ClipboardPutRtf.
void ClipboardPutText(const WCHAR* text, int append);

// Puts the text on the clipboard as an RTF document: a new one, or, when
// appending to a document, the old one with the separator and the text
// inside it. An old document of which nothing but blanks is left once its
// trailing blanks and closing brace are taken off counts as none.
void ClipboardPutRtf(const WCHAR* text, int append);

// A copy of the clipboard's data in format (0: CF_UNICODETEXT) in a block
// from SafeAlloc, without a terminating 0, its size in bytes in length:
// whole UTF-16 units up to the first 0 unit for Unicode text, the bytes up
// to the first 0 byte for any other format, never past the clipboard's
// block. Null, with length 0, when the clipboard cannot be opened or holds
// no such data.
uint8_t* ReadClipboard(size_t* length, UINT format);
