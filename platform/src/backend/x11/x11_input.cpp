// Pointer and keyboard input of the X11 screen. Pointer button 1 is the pen
// (coordinates divided by the zoom and kept inside the screen), button 3 the
// right and button 2 the middle one, each press with the server's time of
// it (for double clicks), buttons 4 and 5 are the wheel, and keys become the platform's virtual key codes
// followed by the characters they type (x11_keyboard.cpp). The window
// manager's close request goes to the program, which decides. The click
// that activated the window goes nowhere (x11_activation.cpp).
#include <X11/Xlib.h>

#include <algorithm>
#include <string>

#include "backend/keysyms.h"
#include "backend/x11/x11_screen_window.h"

namespace platform::backend::x11 {
namespace {

constexpr int WheelDelta = 120;

}  // namespace

int X11Screen::toScreenX(int windowX) const { return windowX < 0 ? 0 : std::min(fromWindow(windowX), width() - 1); }

int X11Screen::toScreenY(int windowY) const { return windowY < 0 ? 0 : std::min(fromWindow(windowY), height() - 1); }

void X11Screen::handleButton(const XButtonEvent& event, bool press)
{
    const int x = toScreenX(event.x);
    const int y = toScreenY(event.y);
    MouseButton button = MouseButton::Left;
    switch (event.button) {
    case Button1:
    case Button2:
    case Button3: {
        button = event.button == Button1 ? MouseButton::Left : event.button == Button2 ? MouseButton::Middle : MouseButton::Right;
        // Only a release whose press was seen is passed on.
        const unsigned bit = 1u << event.button;
        // The click that activated the window goes no further, nor does
        // its release (x11_activation.cpp).
        if (press && activatingPress(event)) break;
        if (press) {
            buttonsDown_ |= bit;
            if (sink_) {
                sink_->pressTime(static_cast<uint32_t>(event.time));
                sink_->buttonDown(button, x, y);
            }
        } else if (buttonsDown_ & bit) {
            buttonsDown_ &= ~bit;
            if (sink_) sink_->buttonUp(button, x, y);
        }
        break;
    }
    case Button4:
        if (press && sink_) sink_->wheel(x, y, WheelDelta);
        break;
    case Button5:
        if (press && sink_) sink_->wheel(x, y, -WheelDelta);
        break;
    default: break;
    }
}

// Motion with the pen up is reported too: it shows tooltips on hover.
void X11Screen::handleMotion(XMotionEvent event)
{
    // Skip to the newest of a run of motion events; anything else in between
    // (a release, a key) ends the run so that the order stays intact.
    while (XEventsQueued(display_, QueuedAlready) > 0) {
        XEvent next;
        XPeekEvent(display_, &next);
        if (next.type != MotionNotify || next.xmotion.window != window_) break;
        XNextEvent(display_, &next);
        event = next.xmotion;
    }
    if (sink_) sink_->penMove(toScreenX(event.x), toScreenY(event.y));
}

void X11Screen::handleKeyPress(XKeyEvent& event)
{
    // Both are looked up before the sink runs: it may pump nested events
    // (a modal loop) that would change the input method's state.
    const unsigned key = keyboard_.virtualKeyOf(event);
    const std::u32string text = keyboard_.textOf(event);
    if (key && sink_) sink_->key(key, true);
    for (char32_t ch : text) {
        // Delete types DEL in X; on the platform it types nothing.
        if (ch == 0x7F && key == vk::Delete) continue;
        if (sink_) sink_->character(ch);
    }
}

void X11Screen::handleKeyRelease(XKeyEvent& event)
{
    // The release of an auto-repeat pair is dropped so the program sees
    // repeated presses only.
    if (x11::Keyboard::IsRepeatRelease(display_, event)) return;
    const unsigned key = keyboard_.virtualKeyOf(event);
    if (key && sink_) sink_->key(key, false);
}

void X11Screen::handleClientMessage(const XClientMessageEvent& event)
{
    if (event.message_type == wmProtocols_ && event.format == 32 && static_cast<Atom>(event.data.l[0]) == wmDeleteWindow_) {
        // The program decides whether to close; the window stays until then.
        if (sink_) sink_->closeRequested();
    }
}

}  // namespace platform::backend::x11
