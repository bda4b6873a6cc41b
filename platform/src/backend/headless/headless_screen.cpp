#include "backend/headless/headless_screen.h"

#include "kernel/log.h"
#include "kernel/unicode.h"

namespace platform::backend {

HeadlessScreen::HeadlessScreen(const ScreenOptions& options) : title_(options.title)
{
    // Only the command line scales a headless run: the desktop's settings
    // never change what a script sees.
    setScale(options.scale > 0 ? options.scale : 1.0, options.scaleSource);
    scaleCopy_ = scale();
    allocate(options.width > 0 ? options.width : 240, options.height > 0 ? options.height : 320);
}

bool HeadlessScreen::pump(bool wait)
{
    // Without waiting there is never anything pending: input is only made
    // when the program waits for it, which keeps runs deterministic.
    // Watches (a signal pipe) are looked at without waiting; what they post
    // is handled before the next line of the script.
    bool handled = false;
    short ignored = 0;
    waitForInput(-1, 0, handled, ignored);
    if (!wait || handled) return true;
    if (!source_) return false;
    for (int fd = inputFd_ ? inputFd_() : -1; fd >= 0;) {
        short events = 0;
        if (!waitForInput(fd, -1, handled, events)) break;
        if (handled) return true;
        if (events) break;
    }
    return source_();
}

void HeadlessScreen::setTitle(const std::u16string& title)
{
    if (title == title_) return;
    title_ = title;
    platform::Log("title " + unicode::Utf16ToUtf8(title));
}

}  // namespace platform::backend
