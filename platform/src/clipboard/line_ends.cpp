// Text between the program's line ends and the desktop's. The program's
// clipboard text ends its lines with CR LF; the desktop's text, on the
// clipboard and the primary selection alike, ends them with LF. Text that
// leaves for the desktop has each CR LF made an LF; text that comes in has
// each LF without a CR before it made a CR LF. Every other unit, a lone CR
// among them, passes as it is.
#include "clipboard/clipboard_internal.h"
#include "kernel/unicode.h"

namespace platform::clipboard {

std::string DesktopText(std::u16string_view text)
{
    std::u16string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        lines += text[i];
    }
    return unicode::Utf16ToUtf8(lines);
}

std::u16string ProgramText(std::string_view utf8)
{
    const std::u16string text = unicode::Utf8ToUtf16(utf8);
    std::u16string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) lines += u'\r';
        lines += text[i];
    }
    return lines;
}

}  // namespace platform::clipboard
