// The X11 screen and the window manager: the title, class and icon, whether
// the window is in front and bringing it there, full screen, and the size. An
// EWMH manager is asked through the root window (_NET_ACTIVE_WINDOW,
// _NET_WM_STATE_FULLSCREEN); without one the window raises itself, takes the
// focus and covers the root window on its own.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backend/x11/x11_screen_window.h"
#include "kernel/unicode.h"

namespace platform::backend::x11 {
namespace {

// Text as ISO 8859-1 when every character fits, for the STRING properties.
bool ToLatin1(const std::u16string& text, std::string& out)
{
    out.clear();
    for (char16_t ch : text) {
        if (ch > 0xFF) return false;
        out += static_cast<char>(ch);
    }
    return true;
}

// The window named by a 32-bit WINDOW property, or 0 when there is none.
Window WindowProperty(Display* display, Window window, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Window result = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && type == XA_WINDOW && format == 32 && count == 1)
        result = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return result;
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

void X11Screen::setClassHint(const std::string& name)
{
    XClassHint hint;
    hint.res_name = const_cast<char*>(name.c_str());
    hint.res_class = const_cast<char*>(name.c_str());
    XSetClassHint(display_, window_, &hint);
}

void X11Screen::setTitle(const std::u16string& title)
{
    if (lost_) return;
    const std::string utf8 = unicode::Utf16ToUtf8(title);
    // WM_NAME is STRING (Latin-1) by tradition; titles beyond Latin-1 are
    // stored as UTF8_STRING, which current window managers read as well.
    std::string latin1;
    const bool isLatin1 = ToLatin1(title, latin1);
    const std::string& legacy = isLatin1 ? latin1 : utf8;
    const Atom legacyType = isLatin1 ? XA_STRING : utf8String_;
    for (Atom property : {XA_WM_NAME, XA_WM_ICON_NAME}) {
        XChangeProperty(display_, window_, property, legacyType, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(legacy.data()), static_cast<int>(legacy.size()));
    }
    for (Atom property : {netWmName_, netWmIconName_}) {
        XChangeProperty(display_, window_, property, utf8String_, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    }
    XFlush(display_);
}

// An EWMH window manager names a check window on the root that names itself
// again (a stale property left by a manager that died names a window that is
// gone or says nothing); it keeps _NET_ACTIVE_WINDOW when it lists the atom
// in _NET_SUPPORTED, and so on for the other features. Asked each time: a
// manager may start or end while the program runs.
bool X11Screen::managerSupports(Atom feature)
{
    const Window check = WindowProperty(display_, root_, netSupportingWmCheck_);
    if (!check) return false;
    // The check window may be gone: the BadWindow that says so is expected
    // and not worth a line on stderr.
    XSync(display_, False);
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    const Window again = WindowProperty(display_, check, netSupportingWmCheck_);
    XSync(display_, False);
    XSetErrorHandler(previous);
    if (again != check) return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool supported = false;
    // The list is read in pieces so that a long one needs no single huge reply.
    for (long offset = 0;; offset += static_cast<long>(count)) {
        if (XGetWindowProperty(display_, root_, netSupported_, offset, 256, False, XA_ATOM, &type, &format, &count, &after,
                               &data) != Success)
            break;
        if (data && type == XA_ATOM && format == 32) {
            const auto* atoms = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i < count && !supported; ++i) supported = atoms[i] == feature;
        }
        if (data) XFree(data);
        data = nullptr;
        if (supported || after == 0 || count == 0 || type != XA_ATOM) break;
    }
    return supported;
}

bool X11Screen::inFront()
{
    if (lost_) return false;
    if (managerSupports(netActiveWindow_)) return WindowProperty(display_, root_, netActiveWindow_) == window_;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus == window_;
}

void X11Screen::bringToFront()
{
    if (lost_) return;
    if (managerSupports(netActiveWindow_)) {
        // The window manager is asked to activate the window, which also
        // brings it back from an icon. Source 2 says the user asked for it
        // (through another program: the second start, a pager), which
        // focus-stealing prevention lets through.
        map();
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window_;
        event.xclient.message_type = netActiveWindow_;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = static_cast<long>(lastInputTime_);
        event.xclient.data.l[2] = 0;
        XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        // Without a manager the window is raised and takes the keyboard itself.
        mapped_ = true;
        XMapRaised(display_, window_);
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    }
    XFlush(display_);
}

void X11Screen::setIcon(const std::vector<ScreenIcon>& icon)
{
    if (lost_) return;
    // _NET_WM_ICON: for each picture its width, its height and its pixels
    // as ARGB, each a CARDINAL (a long on the client's side).
    std::vector<unsigned long> data;
    for (const ScreenIcon& picture : icon) {
        if (picture.width <= 0 || picture.height <= 0 ||
            picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height))
            continue;
        data.push_back(static_cast<unsigned long>(picture.width));
        data.push_back(static_cast<unsigned long>(picture.height));
        data.insert(data.end(), picture.pixels.begin(), picture.pixels.end());
    }
    if (data.empty()) {
        XDeleteProperty(display_, window_, netWmIcon_);
    } else {
        XChangeProperty(display_, window_, netWmIcon_, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
    }
    XFlush(display_);
}

// FIXME: full screen that the window manager ends (or begins) on its own,
// at a pager's request, is not reported to the program: the window goes
// back to its place, but the program's Full Screen state stays as it was.
void X11Screen::setFullScreen(bool on)
{
    if (lost_) return;
    const bool managed = managerSupports(netWmStateFullscreen_);
    const bool inFullScreen = fullScreen_ || coveringRoot_;
    // What the window is as full screen begins is what it goes back to
    // when full screen ends. Before mapping, place() has set both.
    if (on && !inFullScreen && mapped_) {
        rememberNormal();
        maximized_ = maximizedNow();
    }
    if (!mapped_) {
        // Before mapping, the window manager reads the state from the
        // property when it takes the window on.
        fullScreen_ = on;
        writeInitialState();
    } else if (managed) {
        // A mapped window asks the window manager through the root window.
        requestState(on, netWmStateFullscreen_, 0);
        // The manager handles the requests in order: out of full screen
        // first, then maximised again, or back to the normal rectangle,
        // place and size both.
        if (!on && inFullScreen) {
            if (maximized_) {
                requestMaximized(true);
            } else {
                XMoveResizeWindow(display_, window_, normal_.x, normal_.y, static_cast<unsigned>(normal_.width),
                                  static_cast<unsigned>(normal_.height));
            }
        }
    }
    fullScreen_ = on;
    // Without a manager nobody else will: the window covers the root window
    // itself. The framebuffer follows when the ConfigureNotify arrives.
    coverRoot(on && !managed);
    XFlush(display_);
}

void X11Screen::requestState(bool on, Atom first, Atom second)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = netWmState_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? 1 : 0;  // add or remove
    event.xclient.data.l[1] = static_cast<long>(first);
    event.xclient.data.l[2] = static_cast<long>(second);
    event.xclient.data.l[3] = 1;  // the request comes from an application
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void X11Screen::requestMaximized(bool on) { requestState(on, netWmStateMaximizedVert_, netWmStateMaximizedHorz_); }

void X11Screen::coverRoot(bool on)
{
    if (on == coveringRoot_) return;
    if (on) {
        XWindowAttributes rootAttributes{};
        if (!XGetWindowAttributes(display_, root_, &rootAttributes)) return;
        // Whole framebuffer pixels, as the size hints ask for.
        const int width = std::min(rootAttributes.width, toWindow(maxExtent())) / zoom_ * zoom_;
        const int height = std::min(rootAttributes.height, toWindow(maxExtent())) / zoom_ * zoom_;
        XMoveResizeWindow(display_, window_, 0, 0, static_cast<unsigned>(std::max(width, zoom_)),
                          static_cast<unsigned>(std::max(height, zoom_)));
        XRaiseWindow(display_, window_);
    } else {
        XMoveResizeWindow(display_, window_, normal_.x, normal_.y, static_cast<unsigned>(normal_.width),
                          static_cast<unsigned>(normal_.height));
    }
    coveringRoot_ = on;
}

void X11Screen::resize(int width, int height)
{
    width = std::clamp(width, 1, maxExtent());
    height = std::clamp(height, 1, maxExtent());
    // FIXME: a window manager that refuses the size (a full-screen window)
    // may send no ConfigureNotify at all, leaving the framebuffer at the
    // requested size inside a window of another.
    if (!lost_) {
        XResizeWindow(display_, window_, static_cast<unsigned>(toWindow(width)), static_cast<unsigned>(toWindow(height)));
        XFlush(display_);
    }
    Screen::resize(width, height);
}

}  // namespace platform::backend::x11
