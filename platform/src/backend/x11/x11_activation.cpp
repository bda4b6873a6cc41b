// The click that activates the window. A window manager that gives the
// focus on a click passes that click on to the window as well; the program
// is not to see it, so that clicking an inactive window only brings it
// forward (and turns no page, selects nothing).
//
// The manager gives the focus while it holds the press, so the FocusIn
// comes before the press it caused. Each time the window gains the focus
// the screen reads the server's time: a press that happened at or before
// it is the one that activated the window; a press the window gets
// without the focus is about to activate it. Any later press, and every
// press when no window manager runs (nothing activates a window on a
// click there), goes to the program as it is.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>

#include "backend/x11/x11_screen_window.h"

namespace platform::backend::x11 {
namespace {

// Whether server time a is at or before b, across the 32-bit wrap.
bool AtOrBefore(Time a, Time b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)) <= 0; }

}  // namespace

void X11Screen::createTimeWindow()
{
    // An unmapped window of its own, so that the main window's property
    // changes need not be watched. It is made before the main window, so
    // that it stays below it: one made later would stand above a window
    // raised to the top.
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    timeWindow_ = XCreateWindow(display_, root_, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);
}

Time X11Screen::serverTime()
{
    if (lost_ || !timeWindow_) return CurrentTime;
    if (!timeProperty_) timeProperty_ = XInternAtom(display_, "_PLATFORM_SERVER_TIME", False);
    // Appending nothing changes nothing, but the server still reports the
    // change with its time; once the round trip is back the report is in
    // the queue. Only that event is taken from it; the others stay in their
    // order.
    XChangeProperty(display_, timeWindow_, timeProperty_, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XSync(display_, False);
    XEvent event{};
    if (lost_ || !XCheckWindowEvent(display_, timeWindow_, PropertyChangeMask, &event)) return CurrentTime;
    return event.xproperty.time;
}

void X11Screen::handleFocus(const XFocusChangeEvent& event)
{
    if (event.window != window_) return;
    // The pointer's focus (without a manager, focus on the root follows
    // the pointer), moves between the window's own parts, and the focus a
    // grab of the keyboard takes away for a while and gives back say
    // nothing about activation.
    if (event.mode == NotifyGrab || event.mode == NotifyUngrab) return;
    if (event.detail == NotifyPointer || event.detail == NotifyInferior || event.detail == NotifyPointerRoot ||
        event.detail == NotifyDetailNone)
        return;
    const bool in = event.type == FocusIn;
    if (in == focused_) return;
    focused_ = in;
    if (in) focusedSince_ = serverTime();
}

bool X11Screen::activatingPress(const XButtonEvent& event)
{
    if (!managerSupports(netActiveWindow_)) return false;
    if (!focused_) {
        // The manager may have given the focus without saying so yet.
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        return focus != window_;
    }
    return focusedSince_ != CurrentTime && AtOrBefore(event.time, focusedSince_);
}

}  // namespace platform::backend::x11
