// Inside the clipboard module: what the start-up, the automation script and
// the tests need beyond the public API.
#pragma once

#include <string>
#include <string_view>

#include "backend/screen.h"
#include "platform/clipboard.h"

namespace platform::clipboard {

// Forgets the primary selection's text and offers it through the screen
// from now on (Attach does this too).
void AttachPrimary(backend::Screen* screen);
// The text offered as the primary selection; false when there is none.
bool PrimaryText(std::u16string& out);

// The registered name of RTF documents; its data is offered to the desktop
// as RTF.
inline constexpr char16_t RtfFormatName[] = u"Rich Text Format";

// Starts afresh on a screen: forgets every block and registered format and
// listens for the loss of the desktop clipboard.
void Attach(backend::Screen* screen);
// At exit: hands the clipboard to a clipboard manager when the screen has
// one, and stops using the screen. The blocks stay until the next Attach.
void Detach();

// Replaces the clipboard's contents with one block of data, as another
// program would. The clipboard must not be open.
bool SetFromOutside(UINT format, std::string_view bytes);
// The whole block of the format (every byte of it); false when none.
bool BlockBytes(UINT format, std::string& out);

// A format from a script's name for it: CF_UNICODETEXT, CF_TEXT, a decimal
// number, or a format name (registered when new). 0 when there is none.
UINT FormatFromName(const std::string& utf8);
// The name for the log: CF_UNICODETEXT, CF_TEXT, a registered name (in
// double quotes when it has a space) or the number.
std::string FormatNameForLog(UINT format);

// The desktop's UTF-8 text for the program's text: its CR LF line ends as
// LF. And the program's text for the desktop's: each LF that has no CR
// before it as CR LF.
std::string DesktopText(std::u16string_view text);
std::u16string ProgramText(std::string_view utf8);

// Blocks made from another program's data: text arrives as UTF-8 and
// becomes 0-terminated UTF-16 with the program's line ends; an RTF
// document keeps its bytes and gets a 0 after them. Null when the block
// cannot be allocated.
HLOCAL TextBlockFromUtf8(std::string_view utf8);
HLOCAL RtfBlockFromBytes(std::string_view bytes);
// The units of a UTF-16 block up to its first 0 (or its end).
std::u16string TextOfBlock(HLOCAL block);
// The bytes of a block up to its first 0 (or its end).
std::string_view BytesOfBlock(HLOCAL block);

// The text of an RTF document for programs that take plain text: "\u"
// escapes and the other character escapes decoded, "\par" and "\line" as
// line ends, groups of fonts, colours and other destinations left out,
// every other control word dropped.
std::u16string RtfToPlainText(std::string_view rtf);

}  // namespace platform::clipboard
