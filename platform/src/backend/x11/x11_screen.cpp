// The X11 screen shows the framebuffer in one top-level X window and turns
// the window's events into calls on the EventSink.
//
// present() sends the changed parts of the framebuffer only: from memory
// shared with a local server where it can (x11_shm.h), else through
// client-side XImages converted to the visual's pixel format, every pixel
// repeated zoom x zoom (x11_present.cpp). Expose events re-present the area
// they name, so the framebuffer is the only copy of the picture. At a scale
// factor (given, or Xft.dpi / 96 from the X resources) the framebuffer holds
// the window's device pixels one for one and the zoom is 1.
//
// Input: pointer button 1 is the pen (coordinates divided by the zoom, or
// mapped back to logical pixels at a scale, and kept inside the screen), buttons 4 and 5 are the wheel (or a
// touchpad's smooth scrolling, x11_smooth_scroll.cpp), and keys become the
// platform's virtual key codes followed by the characters they type, taken
// from an input method when one can be opened (x11_keyboard.cpp).
//
// The desktop's double-click time and drag threshold come from its settings
// manager (x11_desktop_settings.cpp). Every turn of the loop serves the X
// events queued and the watches (another program's socket, the signal
// pipe) alike, and X errors, which other programs can cause at will, are
// counted rather than each printed (x11_error_report.h).
//
// A lost connection must not end the process: Xlib's per-display exit handler
// records the loss and returns, after which Xlib turns further calls on that
// display into no-ops and pump() reports the end with false.
//
// The class is shared with the files beside this one (x11_screen_window.h).
#include "backend/x11/x11_screen.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

#include "backend/scale_factor.h"
#include "backend/x11/x11_error_report.h"
#include "backend/x11/x11_screen_window.h"
#include "kernel/unicode.h"

namespace platform::backend::x11 {
namespace {

constexpr int MaxZoom = 32;

constexpr long EventMask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                           ButtonReleaseMask | PointerMotionMask | FocusChangeMask;

// The errors of the process's X connections, reported together (the handler
// is process-wide in Xlib, and runs on the thread that talks to the server).
ErrorReport g_errors;

void PrintError(const std::string& line)
{
    if (!line.empty()) std::fprintf(stderr, "X11 screen: %s\n", line.c_str());
}

// Protocol errors are logged and otherwise ignored: a stray BadWindow must
// not end the program, which is what Xlib's default handler would do. Other
// programs can cause any number of them (a selection request for a window
// that does not exist), so they are counted rather than each given a line.
int OnXError(Display* display, XErrorEvent* error)
{
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    char what[512] = {};
    std::snprintf(what, sizeof what, "%s (request %d.%d, resource 0x%lx)", text, error->request_code, error->minor_code,
                  error->resourceid);
    PrintError(g_errors.add(what, ErrorReport::Clock::now()));
    return 0;
}

// Called first when a connection breaks. It only reports; whether the process
// goes on is up to the display's exit handler, which the screen replaces.
int OnXIOError(Display* display)
{
    std::fprintf(stderr, "X11 screen: lost the connection to display %s\n", DisplayString(display));
    return 0;
}

void InstallErrorHandlers()
{
    // The handlers are process-wide in Xlib, so they are installed once and
    // left in place for the life of the process.
    static std::once_flag once;
    std::call_once(once, [] {
        XSetErrorHandler(OnXError);
        XSetIOErrorHandler(OnXIOError);
    });
}

}  // namespace

X11Screen::~X11Screen()
{
    if (!display_) return;
    // On a lost connection these calls only release client-side memory.
    keyboard_.close();
    if (!lost_) clipboard_.close();
    shared_.release(!lost_);
    if (gc_) XFreeGC(display_, gc_);
    if (timeWindow_ && !lost_) XDestroyWindow(display_, timeWindow_);
    if (window_ && !lost_) XDestroyWindow(display_, window_);
    if (ownColormap_ && !lost_) XFreeColormap(display_, colormap_);
    XCloseDisplay(display_);
}

void X11Screen::OnDisplayLost(Display*, void* self) { static_cast<X11Screen*>(self)->lost_ = true; }

bool X11Screen::open(const ScreenOptions& options, std::string& error)
{
    InstallErrorHandlers();
    display_ = XOpenDisplay(nullptr);
    if (!display_) {
        const char* name = XDisplayName(nullptr);
        if (!name || !*name) {
            error = "no X display: DISPLAY is not set";
        } else {
            error = std::string("cannot open X display \"") + name + "\"";
        }
        return false;
    }
    XSetIOErrorExitHandler(display_, &X11Screen::OnDisplayLost, this);

    zoom_ = std::clamp(options.zoom, 1, MaxZoom);
    // A scale given (the command line, the environment) wins; else the X
    // resources may ask for one. Zoomed pictures are exact pixels.
    const int screen = DefaultScreen(display_);
    root_ = RootWindow(display_, screen);
    followsResources_ = options.scale <= 0 && zoom_ == 1;
    if (options.scale > 0) setScale(zoom_ == 1 ? options.scale : 1.0, options.scaleSource);
    else if (zoom_ == 1) setScale(resourceScale(), "Xft.dpi");
    if (scale() != 1.0) zoom_ = 1;
    // The desktop's settings daemon rewrites the root's resources when the
    // user picks another scale; a new settings manager announces itself to
    // the root's structure listeners.
    XSelectInput(display_, root_, (followsResources_ ? PropertyChangeMask : 0) | StructureNotifyMask);
    watchDesktopSettings();
    if (!chooseVisual(error)) return false;
    shmOffered_ = SharedFramebuffer::Offered(display_);

    // A size on the command line is kept as given; without one the window
    // opens sized for reading on the monitor, until the program places it
    // where it was last.
    explicitSize_ = options.width > 0 && options.height > 0;
    ScreenPlacement start;
    if (explicitSize_) {
        start.width = toWindow(std::clamp(options.width, 1, maxExtent()));
        start.height = toWindow(std::clamp(options.height, 1, maxExtent()));
    } else {
        start = readingPlacement();
    }
    const int width = std::max(1, fromWindow(start.width));
    const int height = std::max(1, fromWindow(start.height));
    // Whole framebuffer pixels when zoomed; at a scale the window keeps its
    // size and the framebuffer covers all of it.
    start.width = std::max(start.width, toWindow(width));
    start.height = std::max(start.height, toWindow(height));
    normal_ = start;
    if (explicitSize_) {
        explicitWidth_ = start.width;
        explicitHeight_ = start.height;
    }

    char* names[] = {
        const_cast<char*>("WM_PROTOCOLS"),
        const_cast<char*>("WM_DELETE_WINDOW"),
        const_cast<char*>("_NET_WM_NAME"),
        const_cast<char*>("_NET_WM_ICON_NAME"),
        const_cast<char*>("_NET_WM_STATE"),
        const_cast<char*>("_NET_WM_STATE_FULLSCREEN"),
        const_cast<char*>("_NET_WM_PID"),
        const_cast<char*>("UTF8_STRING"),
        const_cast<char*>("_NET_SUPPORTING_WM_CHECK"),
        const_cast<char*>("_NET_SUPPORTED"),
        const_cast<char*>("_NET_ACTIVE_WINDOW"),
        const_cast<char*>("_NET_WM_STATE_MAXIMIZED_VERT"),
        const_cast<char*>("_NET_WM_STATE_MAXIMIZED_HORZ"),
        const_cast<char*>("_NET_WM_ICON"),
        const_cast<char*>("_NET_FRAME_EXTENTS"),
    };
    Atom atoms[std::size(names)] = {};
    XInternAtoms(display_, names, static_cast<int>(std::size(names)), False, atoms);
    wmProtocols_ = atoms[0];
    wmDeleteWindow_ = atoms[1];
    netWmName_ = atoms[2];
    netWmIconName_ = atoms[3];
    netWmState_ = atoms[4];
    netWmStateFullscreen_ = atoms[5];
    netWmPid_ = atoms[6];
    utf8String_ = atoms[7];
    netSupportingWmCheck_ = atoms[8];
    netSupported_ = atoms[9];
    netActiveWindow_ = atoms[10];
    netWmStateMaximizedVert_ = atoms[11];
    netWmStateMaximizedHorz_ = atoms[12];
    netWmIcon_ = atoms[13];
    netFrameExtents_ = atoms[14];

    XSetWindowAttributes attributes{};
    attributes.background_pixel = convert(0);  // black where the framebuffer does not reach
    attributes.border_pixel = 0;
    attributes.colormap = colormap_;
    // Keep the old picture on resize; the program repaints after resized().
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = EventMask;
    createTimeWindow();
    window_ = XCreateWindow(display_, root_, start.x, start.y, static_cast<unsigned>(start.width),
                            static_cast<unsigned>(start.height), 0, depth_, InputOutput, visual_,
                            CWBackPixel | CWBorderPixel | CWColormap | CWBitGravity | CWEventMask, &attributes);
    if (!window_) {
        error = "cannot create the X window";
        return false;
    }
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    XSetGraphicsExposures(display_, gc_, False);

    XSetWMProtocols(display_, window_, &wmDeleteWindow_, 1);

    setSizeHints(start, false);
    if (XWMHints* hints = XAllocWMHints()) {
        hints->flags = InputHint | StateHint;
        hints->input = True;
        hints->initial_state = NormalState;
        XSetWMHints(display_, window_, hints);
        XFree(hints);
    }
    setClassHint(unicode::Utf16ToUtf8(options.title));
    setTitle(options.title);
    long pid = static_cast<long>(getpid());
    XChangeProperty(display_, window_, netWmPid_, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);

    if (const long inputMethodEvents = keyboard_.open(display_, window_))
        XSelectInput(display_, window_, EventMask | inputMethodEvents);
    openSmoothScroll();

    if (clipboard_.open(display_, root_, window_)) {
        clipboard_.onLost = [this] {
            if (clipboardLost_) clipboardLost_();
        };
        // While the clipboard waits for another program, the socket and the
        // signals are still served; a signal, or a lost connection, ends the
        // wait.
        clipboard_.waitElsewhere = [this](int milliseconds) {
            if (lost_ || waitsEnded()) return false;
            bool handled = false;
            short revents = 0;
            if (!waitForInput(ConnectionNumber(display_), milliseconds, handled, revents)) return false;
            if (revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
            return !lost_ && !waitsEnded();
        };
    }

    if (scale() != 1.0) allocate(width, height, start.width, start.height);
    else allocate(width, height);
    XFlush(display_);
    return true;
}

void X11Screen::map()
{
    if (mapped_ || lost_) return;
    mapped_ = true;
    XMapWindow(display_, window_);
    XFlush(display_);
}

bool X11Screen::pump(bool wait)
{
    if (lost_) return false;
    map();
    for (;;) {
        int pending = XPending(display_);
        if (lost_) return false;
        bool handled = false;
        // Only the events queued now: a steady stream of motion must not
        // keep a non-waiting pump from returning.
        while (pending-- > 0 && !lost_ && XEventsQueued(display_, QueuedAlready) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            handleEvent(event);
            handled = true;
        }
        if (lost_) return false;
        // A new scale has the program lay out and draw again.
        if (followResourceChanges()) handled = true;
        if (settingsChanged_) {
            settingsChanged_ = false;
            readDesktopSettings();
        }
        PrintError(g_errors.due(ErrorReport::Clock::now()));
        if (!handled && !wait) return true;

        // The display's connection and the watches (sockets, pipes) together,
        // waking in time to drop clipboard transfers whose requestors went
        // silent, to report the errors counted and to take a new scale.
        // After events were handled the watches are looked at without
        // waiting: every turn serves them, so that a flood of events cannot
        // keep another program's request or a signal waiting.
        int timeout = 0;
        if (!handled) {
            timeout = clipboard_.msUntilExpiry();
            for (const int due : {g_errors.msUntilDue(ErrorReport::Clock::now()), msUntilResourceScale()})
                if (due >= 0) timeout = timeout < 0 ? due : std::min(timeout, due);
        }
        bool watchHandled = false;
        short revents = 0;
        if (!waitForInput(ConnectionNumber(display_), timeout, watchHandled, revents)) {
            lost_ = true;
            return false;
        }
        clipboard_.expire();
        if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // Xlib normally notices the hang-up while reading; should it find
            // nothing to report, the connection is still gone, and polling
            // again would only spin.
            XPending(display_);
            if (XEventsQueued(display_, QueuedAlready) == 0) lost_ = true;
        }
        if (handled || watchHandled) return true;
    }
}

void X11Screen::handleEvent(XEvent& event)
{
    // The input method sees every event first and may consume it (the
    // first keys of a compose sequence, for instance).
    if (keyboard_.filter(event)) return;
    if (clipboard_.handleEvent(event)) return;
    if (handleSettingsEvent(event)) return;
    if (handleXInput(event)) return;
    if ((event.type == ButtonPress || event.type == ButtonRelease) && isEmulatedScroll(event.xbutton)) return;

    switch (event.type) {
    case KeyPress:
    case KeyRelease: lastInputTime_ = event.xkey.time; break;
    case ButtonPress:
    case ButtonRelease: lastInputTime_ = event.xbutton.time; break;
    default: break;
    }

    switch (event.type) {
    case Expose:
        if (event.xexpose.window == window_) handleExpose(event.xexpose);
        break;
    case ConfigureNotify:
        if (event.xconfigure.window == window_) handleConfigure(event.xconfigure);
        break;
    case PropertyNotify:
        if (event.xproperty.window == root_ && event.xproperty.atom == XA_RESOURCE_MANAGER) resourcesChanged_ = true;
        break;
    case ButtonPress:
    case ButtonRelease:
        if (event.xbutton.window == window_) handleButton(event.xbutton, event.type == ButtonPress);
        break;
    case MotionNotify:
        if (event.xmotion.window == window_) handleMotion(event.xmotion);
        break;
    case KeyPress: handleKeyPress(event.xkey); break;
    case KeyRelease: handleKeyRelease(event.xkey); break;
    case ClientMessage:
        if (event.xclient.window == window_) handleClientMessage(event.xclient);
        break;
    case MappingNotify:
        if (event.xmapping.request != MappingPointer) XRefreshKeyboardMapping(&event.xmapping);
        break;
    case FocusIn:
    case FocusOut:
        keyboard_.focus(event.type == FocusIn);
        handleFocus(event.xfocus);
        break;
    default: break;
    }
}

void X11Screen::handleExpose(const XExposeEvent& event)
{
    // Window pixels to the framebuffer pixels that cover them.
    const int left = event.x / zoom_;
    const int top = event.y / zoom_;
    const int right = (event.x + event.width + zoom_ - 1) / zoom_;
    const int bottom = (event.y + event.height + zoom_ - 1) / zoom_;
    if (!exposePending_) {
        exposeLeft_ = left;
        exposeTop_ = top;
        exposeRight_ = right;
        exposeBottom_ = bottom;
        exposePending_ = true;
    } else {
        exposeLeft_ = std::min(exposeLeft_, left);
        exposeTop_ = std::min(exposeTop_, top);
        exposeRight_ = std::max(exposeRight_, right);
        exposeBottom_ = std::max(exposeBottom_, bottom);
    }
    if (event.count == 0) {
        exposePending_ = false;
        present(exposeLeft_, exposeTop_, exposeRight_ - exposeLeft_, exposeBottom_ - exposeTop_);
    }
}

void X11Screen::handleConfigure(XConfigureEvent event)
{
    // Only the newest size matters; the ones queued behind it are stale.
    XEvent later;
    while (XCheckTypedWindowEvent(display_, window_, ConfigureNotify, &later)) event = later.xconfigure;

    fitFrame();
    rememberNormal();
    const int width = std::max(1, fromWindow(event.width));
    const int height = std::max(1, fromWindow(event.height));
    if (scale() != 1.0) {
        // The framebuffer covers the whole window, to its last device pixel.
        if (width == this->width() && height == this->height() && event.width == deviceWidth() && event.height == deviceHeight())
            return;
        resizeDevice(width, height, event.width, event.height);
        return;
    }
    if (width == this->width() && height == this->height()) return;
    allocate(width, height);
    if (sink_) sink_->resized(width, height);
}

int X11Screen::maxExtent() const
{
    return scale() == 1.0 ? MaxWindowExtent / zoom_ : static_cast<int>(MaxWindowExtent / scale());
}

int X11Screen::toWindow(int logical) const { return scale() == 1.0 ? logical * zoom_ : DeviceEdge(logical, scale()); }

int X11Screen::fromWindow(int windowPixels) const
{
    return scale() == 1.0 ? windowPixels / zoom_ : LogicalPixel(windowPixels, scale());
}

}  // namespace platform::backend::x11

namespace platform::backend {

std::unique_ptr<Screen> CreateX11Screen(const ScreenOptions& options, std::string& error)
{
    auto screen = std::make_unique<x11::X11Screen>();
    if (!screen->open(options, error)) return nullptr;
    return screen;
}

}  // namespace platform::backend
