// The primary selection: the text the program offers for pasting with the
// middle button. The text is kept here as the program gave it (the
// automation script reads it from here when there is no desktop) and
// handed to the screen as the desktop's text, UTF-8 with LF line ends;
// the screen answers other programs and tells whether one of them took
// the selection since. Nothing here changes when that happens: the offer
// simply ends.
#include "clipboard/clipboard_internal.h"

namespace platform::clipboard {
namespace {

struct Primary {
    backend::Screen* screen = nullptr;
    bool has = false;
    std::u16string text;
};

Primary& ThePrimary()
{
    static Primary primary;
    return primary;
}

}  // namespace

void AttachPrimary(backend::Screen* screen)
{
    Primary& primary = ThePrimary();
    primary = Primary{};
    primary.screen = screen;
}

bool PrimaryText(std::u16string& out)
{
    const Primary& primary = ThePrimary();
    out = primary.has ? primary.text : std::u16string();
    return primary.has;
}

}  // namespace platform::clipboard

using namespace platform::clipboard;

BOOL SetPrimarySelectionText(LPCWSTR text)
{
    Primary& primary = ThePrimary();
    primary.has = text && text[0];
    primary.text = primary.has ? std::u16string(text) : std::u16string();
    if (primary.screen) {
        if (primary.has) {
            const std::string utf8 = DesktopText(primary.text);
            primary.screen->publishPrimary(&utf8);
        } else {
            primary.screen->publishPrimary(nullptr);
        }
    }
    return TRUE;
}

BOOL OwnsPrimarySelection()
{
    const Primary& primary = ThePrimary();
    if (!primary.has) return FALSE;
    return primary.screen && primary.screen->primaryTaken() ? FALSE : TRUE;
}
