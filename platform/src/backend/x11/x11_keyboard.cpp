// The X11 screen's keyboard: input method set-up and the translation of key
// events into virtual keys and typed characters.
#include "backend/x11/x11_keyboard.h"

#include "backend/keysyms.h"
#include "kernel/unicode.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <vector>

namespace platform::backend::x11 {

long Keyboard::open(Display* display, Window window)
{
    // Held keys then repeat as presses alone, without a release before each.
    XkbSetDetectableAutoRepeat(display, True, nullptr);

    // XMODIFIERS names the input method to use; when it does not answer, the
    // built-in one still handles dead keys and Compose.
    if (XSetLocaleModifiers("")) im_ = XOpenIM(display, nullptr, nullptr, nullptr);
    if (!im_ && XSetLocaleModifiers("@im=none")) im_ = XOpenIM(display, nullptr, nullptr, nullptr);
    if (!im_) return 0;

    XIMStyles* styles = nullptr;
    bool rootStyle = false;
    if (!XGetIMValues(im_, XNQueryInputStyle, &styles, nullptr) && styles) {
        for (unsigned short i = 0; i < styles->count_styles; ++i) {
            if (styles->supported_styles[i] == (XIMPreeditNothing | XIMStatusNothing)) rootStyle = true;
        }
        XFree(styles);
    }
    if (rootStyle) {
        ic_ = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window, XNFocusWindow, window,
                        nullptr);
    }
    if (!ic_) {
        XCloseIM(im_);
        im_ = nullptr;
        return 0;
    }
    XIMCallback destroyed;
    destroyed.client_data = reinterpret_cast<XPointer>(this);
    destroyed.callback = &Keyboard::OnInputMethodDestroyed;
    XSetIMValues(im_, XNDestroyCallback, &destroyed, nullptr);

    // The input method may need events of its own on the window.
    long filterMask = 0;
    XGetICValues(ic_, XNFilterEvents, &filterMask, nullptr);
    return filterMask;
}

void Keyboard::close()
{
    if (ic_) XDestroyIC(ic_);
    if (im_) XCloseIM(im_);
    ic_ = nullptr;
    im_ = nullptr;
}

void Keyboard::OnInputMethodDestroyed(XIM, XPointer self, XPointer)
{
    // The input method server went away and took its contexts along; key
    // presses fall back to plain keysym lookup.
    auto* keyboard = reinterpret_cast<Keyboard*>(self);
    keyboard->ic_ = nullptr;
    keyboard->im_ = nullptr;
}

bool Keyboard::filter(XEvent& event) { return XFilterEvent(&event, None); }

void Keyboard::focus(bool in)
{
    if (!ic_) return;
    if (in) {
        XSetICFocus(ic_);
    } else {
        XUnsetICFocus(ic_);
    }
}

unsigned Keyboard::virtualKeyOf(XKeyEvent& event)
{
    // Input methods send composed text as key events without a key.
    if (event.keycode == 0) return 0;

    char ignored[16];
    KeySym effective = NoSymbol;
    XLookupString(&event, ignored, sizeof ignored, &effective, nullptr);
    // The keypad depends on Num Lock: 9 with it, Page Up without.
    if (IsKeypadKey(effective)) {
        if (unsigned key = VirtualKeyFromKeysym(effective)) return key;
    }
    // A key with a Latin letter in either of the first two groups is that
    // letter, so that a Hebrew layout still reports Ctrl+C as 'C'.
    for (int index = 0; index < 4; ++index) {
        const KeySym symbol = XLookupKeysym(&event, index);
        if ((symbol >= XK_a && symbol <= XK_z) || (symbol >= XK_A && symbol <= XK_Z)) {
            return VirtualKeyFromKeysym(symbol);
        }
    }
    if (unsigned key = VirtualKeyFromKeysym(XLookupKeysym(&event, 0))) return key;
    if (unsigned key = VirtualKeyFromKeysym(effective)) return key;
    for (int index = 1; index < 8; ++index) {
        if (unsigned key = VirtualKeyFromKeysym(XLookupKeysym(&event, index))) return key;
    }
    // Nothing among the keysyms names a key (a layout of another script
    // only): fall back to the key's position.
    return VirtualKeyFromKeycode(event.keycode);
}

std::u32string Keyboard::textOf(XKeyEvent& event)
{
    std::u32string text;
    if (ic_) {
        char small[64];
        std::vector<char> large;
        char* buffer = small;
        int size = static_cast<int>(sizeof small);
        KeySym symbol = NoSymbol;
        Status status = 0;
        int length = Xutf8LookupString(ic_, &event, buffer, size, &symbol, &status);
        if (status == XBufferOverflow) {
            large.resize(static_cast<size_t>(length));
            buffer = large.data();
            length = Xutf8LookupString(ic_, &event, buffer, length, &symbol, &status);
        }
        if ((status == XLookupChars || status == XLookupBoth) && length > 0) {
            text = unicode::Utf8ToCodePoints(std::string_view(buffer, static_cast<size_t>(length)));
        } else if (symbol == XK_ISO_Left_Tab) {
            // Shift+Tab types a tab on the platform, though X gives it no text.
            text += U'\t';
        }
        return text;
    }
    // Without an input method: XLookupString gives ASCII, control characters
    // included (Return is '\r', Ctrl+A is 1); anything beyond comes from the
    // keysym, since the bytes would be in the locale's encoding.
    char bytes[32];
    KeySym symbol = NoSymbol;
    const int length = XLookupString(&event, bytes, sizeof bytes, &symbol, nullptr);
    if (length == 1 && static_cast<unsigned char>(bytes[0]) < 0x80) {
        text += static_cast<char32_t>(bytes[0]);
    } else if (char32_t ch = KeysymToUnicode(symbol)) {
        text += ch;
    }
    return text;
}

bool Keyboard::IsRepeatRelease(Display* display, const XKeyEvent& event)
{
    // Without detectable auto-repeat a held key sends release and press
    // pairs with one timestamp.
    if (XEventsQueued(display, QueuedAfterReading) == 0) return false;
    XEvent next;
    XPeekEvent(display, &next);
    return next.type == KeyPress && next.xkey.window == event.window && next.xkey.keycode == event.keycode &&
           next.xkey.time == event.time;
}

}  // namespace platform::backend::x11
