// ShellExecuteEx: the "Open" verb on a URL. The request is written to the
// log as "open URL" and handed to the screen, which starts the desktop's
// browser on X11 and does nothing more headless. Nothing is ever shown to
// the user, whatever the outcome.
#include "backend/screen.h"
#include "gdi/gdi_internal.h"
#include "kernel/log.h"
#include "kernel/unicode.h"
#include "platform/shell.h"

namespace {

bool IsOpenVerb(LPCWSTR verb)
{
    if (!verb || !*verb) return true;
    const char16_t open[] = u"open";
    int i = 0;
    for (; verb[i] && open[i]; ++i) {
        char16_t c = verb[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != open[i]) return false;
    }
    return !verb[i] && !open[i];
}

}  // namespace

BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info)
{
    if (!info || (info->cbSize != sizeof(SHELLEXECUTEINFO) && info->cbSize != SHELLEXECUTEINFO_HANDHELD_SIZE)) return FALSE;
    if (!info->lpFile || !*info->lpFile || !IsOpenVerb(info->lpVerb)) return FALSE;
    std::u16string file;
    for (LPCWSTR p = info->lpFile; *p; ++p) file += *p;
    const std::string url = platform::unicode::Utf16ToUtf8(file);
    // A log line is one line: a URL with a line break is refused.
    if (url.find_first_of("\r\n") != std::string::npos) return FALSE;
    platform::Log("open " + url);
    if (platform::backend::Screen* screen = platform::gdi::CurrentScreen()) screen->openUrl(url);
    return TRUE;
}
