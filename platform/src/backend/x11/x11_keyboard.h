// The X11 screen's keyboard: the input method and what a key event means to
// the platform.
//
// A key event gives a virtual key (the platform's VK_* code, or 0) and the
// characters it types. The characters come from an input method when one
// can be opened (the one XMODIFIERS names, else Xlib's built-in one, which
// still handles dead keys and Compose); without one they come from the
// keysym. Xlib shows in this header, which only the X11 screen includes.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace platform::backend::x11 {

class Keyboard {
public:
    Keyboard() = default;
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // Opens an input method for the window, when one answers, and sets held
    // keys to repeat as presses alone, without a release before each. Gives
    // the events the input method needs on the window besides the screen's.
    long open(Display* display, Window window);
    // Lets the input method go; called before the display closes (on a lost
    // connection it only releases client-side memory).
    void close();

    // The input method sees every event first; true when it consumed the
    // event (the first keys of a compose sequence, for instance).
    bool filter(XEvent& event);
    // The window gained or lost the keyboard focus.
    void focus(bool in);

    // The virtual key of a key event; 0 when the key names none.
    unsigned virtualKeyOf(XKeyEvent& event);
    // The characters a key press types.
    std::u32string textOf(XKeyEvent& event);
    // Whether a release is one half of an auto-repeat release and press
    // pair (servers without detectable auto-repeat send those).
    static bool IsRepeatRelease(Display* display, const XKeyEvent& event);

private:
    static void OnInputMethodDestroyed(XIM im, XPointer self, XPointer callData);

    XIM im_ = nullptr;
    XIC ic_ = nullptr;
};

}  // namespace platform::backend::x11
