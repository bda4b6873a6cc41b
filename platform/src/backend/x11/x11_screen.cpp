// The X11 screen shows the framebuffer in one top-level X window and turns
// the window's events into calls on the EventSink.
//
// Drawing goes through a client-side XImage: present() converts the changed
// part of the framebuffer to the visual's pixel format, repeating every pixel
// zoom x zoom, and sends it with XPutImage. Expose events re-present the area
// they name, so the framebuffer is the only copy of the picture.
//
// Input: pointer button 1 is the pen (coordinates divided by the zoom and
// kept inside the screen), buttons 4 and 5 are the wheel, and keys become the
// platform's virtual key codes followed by the characters they type, taken
// from an input method when one can be opened (x11_keyboard.cpp).
//
// A lost connection must not end the process: Xlib's per-display exit handler
// records the loss and returns, after which Xlib turns further calls on that
// display into no-ops and pump() reports the end with false.
#include "backend/x11/x11_screen.h"

#include "backend/x11/x11_clipboard.h"
#include "backend/x11/x11_keyboard.h"
#include "backend/x11/x11_keys.h"
#include "backend/x11/x11_launch.h"
#include "kernel/unicode.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace platform::backend {
namespace {

constexpr int DefaultWidth = 480;
constexpr int DefaultHeight = 640;
constexpr int MaxZoom = 32;
// X window sizes are 16-bit; staying below 32768 keeps every computed
// coordinate inside a signed 16-bit range as well.
constexpr int MaxWindowExtent = 32767;

constexpr long EventMask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                           ButtonReleaseMask | PointerMotionMask | FocusChangeMask;

constexpr int WheelDelta = 120;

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

// Protocol errors are logged and otherwise ignored: a stray BadWindow must
// not end the reader, which is what Xlib's default handler would do.
int OnXError(Display* display, XErrorEvent* error)
{
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X11 screen: %s (request %d.%d, resource 0x%lx)\n", text, error->request_code, error->minor_code,
                 error->resourceid);
    return 0;
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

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

// Where one 8-bit colour component goes in a TrueColor pixel.
struct Channel {
    int shift = 0;
    int bits = 8;

    static Channel FromMask(unsigned long mask)
    {
        Channel channel;
        channel.shift = mask ? std::countr_zero(mask) : 0;
        channel.bits = std::popcount(mask);
        return channel;
    }

    unsigned long place(uint32_t value) const
    {
        unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : value >> (8 - bits);
        return scaled << shift;
    }
};

class X11Screen final : public Screen {
public:
    X11Screen() = default;
    X11Screen(const X11Screen&) = delete;
    X11Screen& operator=(const X11Screen&) = delete;
    ~X11Screen() override;

    bool open(const ScreenOptions& options, std::string& error);

    void present(int x, int y, int w, int h) override;
    bool pump(bool wait) override;
    void setTitle(const std::u16string& title) override;
    void setFullScreen(bool on) override;
    void resize(int width, int height) override;
    void openUrl(const std::string& url) override { StartDetached("xdg-open", url); }
    void publishClipboard(const ClipboardContents& contents) override { clipboard_.publish(contents); }
    bool fetchClipboard(ClipboardKind kind, std::string& out) override { return !lost_ && clipboard_.fetch(kind, out); }
    bool clipboardOffers(ClipboardKind kind) override { return !lost_ && clipboard_.offers(kind); }
    void handOverClipboard() override
    {
        if (!lost_) clipboard_.handOver();
    }
    bool inFront() override;
    void bringToFront() override;

private:
    static void OnDisplayLost(Display* display, void* self);

    bool chooseVisual(std::string& error);
    void setClassHint(const std::string& name);
    bool managerSupports(Atom feature);
    void coverRoot(bool on);
    void map();
    int maxExtent() const { return MaxWindowExtent / zoom_; }
    unsigned long convert(uint32_t rgb) const;

    void handleEvent(XEvent& event);
    void handleExpose(const XExposeEvent& event);
    void handleConfigure(XConfigureEvent event);
    void handleButton(const XButtonEvent& event, bool press);
    void handleMotion(XMotionEvent event);
    void handleKeyPress(XKeyEvent& event);
    void handleKeyRelease(XKeyEvent& event);
    void handleClientMessage(const XClientMessageEvent& event);
    int toScreenX(int windowX) const;
    int toScreenY(int windowY) const;

    Display* display_ = nullptr;
    Window root_ = 0;
    Window window_ = 0;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    Colormap colormap_ = 0;
    bool ownColormap_ = false;
    GC gc_ = nullptr;
    x11::Keyboard keyboard_;
    x11::ClipboardBridge clipboard_;
    int zoom_ = 1;

    bool mapped_ = false;
    bool lost_ = false;
    bool penDown_ = false;

    Atom wmProtocols_ = 0;
    Atom wmDeleteWindow_ = 0;
    Atom netWmName_ = 0;
    Atom netWmIconName_ = 0;
    Atom netWmState_ = 0;
    Atom netWmStateFullscreen_ = 0;
    Atom netWmPid_ = 0;
    Atom utf8String_ = 0;
    Atom netSupportingWmCheck_ = 0;
    Atom netSupported_ = 0;
    Atom netActiveWindow_ = 0;

    // Without a window manager full screen is the window's own doing: the
    // geometry it had before is given back when full screen ends.
    bool coveringRoot_ = false;
    // The window's size out of full screen, given back when a window
    // manager ends full screen: a manager that took the window on in full
    // screen may have no size of its own to give back.
    bool fullScreen_ = false;
    unsigned normalWidth_ = 0;
    unsigned normalHeight_ = 0;
    int savedX_ = 0;
    int savedY_ = 0;
    unsigned savedWidth_ = 0;
    unsigned savedHeight_ = 0;

    // The server time of the newest user input, for requests that want one.
    Time lastInputTime_ = CurrentTime;

    // The visual's pixel format. A standard format is 0x00RRGGBB in 32 bits,
    // the framebuffer's own, and needs no conversion.
    Channel red_;
    Channel green_;
    Channel blue_;
    unsigned long extraBits_ = 0;  // bits of the depth outside the colour masks (alpha), set to 1
    bool standardFormat_ = false;

    std::vector<uint32_t> scratch_;  // the zoomed image of the last present

    // The framebuffer area named by a run of Expose events, presented once
    // the last event of the run (count 0) arrives.
    bool exposePending_ = false;
    int exposeLeft_ = 0;
    int exposeTop_ = 0;
    int exposeRight_ = 0;
    int exposeBottom_ = 0;
};

X11Screen::~X11Screen()
{
    if (!display_) return;
    // On a lost connection these calls only release client-side memory.
    keyboard_.close();
    if (!lost_) clipboard_.close();
    if (gc_) XFreeGC(display_, gc_);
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
    int width = std::clamp(options.width > 0 ? options.width : DefaultWidth, 1, maxExtent());
    int height = std::clamp(options.height > 0 ? options.height : DefaultHeight, 1, maxExtent());

    const int screen = DefaultScreen(display_);
    root_ = RootWindow(display_, screen);
    if (!chooseVisual(error)) return false;

    char* names[] = {
        const_cast<char*>("WM_PROTOCOLS"),  const_cast<char*>("WM_DELETE_WINDOW"),
        const_cast<char*>("_NET_WM_NAME"),  const_cast<char*>("_NET_WM_ICON_NAME"),
        const_cast<char*>("_NET_WM_STATE"), const_cast<char*>("_NET_WM_STATE_FULLSCREEN"),
        const_cast<char*>("_NET_WM_PID"),   const_cast<char*>("UTF8_STRING"),
        const_cast<char*>("_NET_SUPPORTING_WM_CHECK"), const_cast<char*>("_NET_SUPPORTED"),
        const_cast<char*>("_NET_ACTIVE_WINDOW"),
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

    XSetWindowAttributes attributes{};
    attributes.background_pixel = convert(0);  // black where the framebuffer does not reach
    attributes.border_pixel = 0;
    attributes.colormap = colormap_;
    // Keep the old picture on resize; the program repaints after resized().
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = EventMask;
    normalWidth_ = static_cast<unsigned>(width * zoom_);
    normalHeight_ = static_cast<unsigned>(height * zoom_);
    window_ = XCreateWindow(display_, root_, 0, 0, static_cast<unsigned>(width * zoom_), static_cast<unsigned>(height * zoom_), 0,
                            depth_, InputOutput, visual_, CWBackPixel | CWBorderPixel | CWColormap | CWBitGravity | CWEventMask,
                            &attributes);
    if (!window_) {
        error = "cannot create the X window";
        return false;
    }
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    XSetGraphicsExposures(display_, gc_, False);

    XSetWMProtocols(display_, window_, &wmDeleteWindow_, 1);

    if (XSizeHints* size = XAllocSizeHints()) {
        // The window grows in whole framebuffer pixels.
        size->flags = PSize | PMinSize | PResizeInc | PBaseSize;
        size->width = width * zoom_;
        size->height = height * zoom_;
        size->min_width = zoom_;
        size->min_height = zoom_;
        size->width_inc = zoom_;
        size->height_inc = zoom_;
        size->base_width = 0;
        size->base_height = 0;
        XSetWMNormalHints(display_, window_, size);
        XFree(size);
    }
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

    allocate(width, height);
    XFlush(display_);
    return true;
}

bool X11Screen::chooseVisual(std::string& error)
{
    const int screen = DefaultScreen(display_);
    visual_ = DefaultVisual(display_, screen);
    depth_ = DefaultDepth(display_, screen);
    colormap_ = DefaultColormap(display_, screen);
    if (visual_->c_class != TrueColor || depth_ < 15) {
        XVisualInfo info{};
        if (!XMatchVisualInfo(display_, screen, 24, TrueColor, &info)) {
            error =
                "the X display offers no TrueColor visual of depth 24 (default visual has depth " + std::to_string(depth_) + ")";
            return false;
        }
        visual_ = info.visual;
        depth_ = info.depth;
        colormap_ = XCreateColormap(display_, root_, visual_, AllocNone);
        ownColormap_ = true;
    }

    red_ = Channel::FromMask(visual_->red_mask);
    green_ = Channel::FromMask(visual_->green_mask);
    blue_ = Channel::FromMask(visual_->blue_mask);
    const unsigned long depthMask = depth_ >= 32 ? 0xFFFFFFFFul : (1ul << depth_) - 1;
    extraBits_ = depthMask & ~(visual_->red_mask | visual_->green_mask | visual_->blue_mask);
    standardFormat_ =
        visual_->red_mask == 0xFF0000 && visual_->green_mask == 0x00FF00 && visual_->blue_mask == 0x0000FF && extraBits_ == 0;
    return true;
}

unsigned long X11Screen::convert(uint32_t rgb) const
{
    if (standardFormat_) return rgb & 0x00FFFFFFu;
    return red_.place((rgb >> 16) & 0xFF) | green_.place((rgb >> 8) & 0xFF) | blue_.place(rgb & 0xFF) | extraBits_;
}

void X11Screen::setClassHint(const std::string& name)
{
    XClassHint hint;
    hint.res_name = const_cast<char*>(name.c_str());
    hint.res_class = const_cast<char*>(name.c_str());
    XSetClassHint(display_, window_, &hint);
}

void X11Screen::map()
{
    if (mapped_ || lost_) return;
    mapped_ = true;
    XMapWindow(display_, window_);
    XFlush(display_);
}

void X11Screen::present(int x, int y, int w, int h)
{
    if (lost_ || !mapped_ || w <= 0 || h <= 0) return;
    // Clamp in 64 bits: x + w may not fit an int.
    const int left = static_cast<int>(std::clamp<int64_t>(x, 0, width()));
    const int top = static_cast<int>(std::clamp<int64_t>(y, 0, height()));
    const int right = static_cast<int>(std::clamp<int64_t>(int64_t{x} + w, 0, width()));
    const int bottom = static_cast<int>(std::clamp<int64_t>(int64_t{y} + h, 0, height()));
    if (left >= right || top >= bottom) return;

    const int z = zoom_;
    const int outWidth = (right - left) * z;
    const int outHeight = (bottom - top) * z;
    XImage* image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(outWidth), static_cast<unsigned>(outHeight), 32, 0);
    if (!image) return;
    const size_t stride = static_cast<size_t>(image->bytes_per_line);
    scratch_.resize((stride * static_cast<size_t>(outHeight) + 3) / 4);
    image->data = reinterpret_cast<char*>(scratch_.data());
    char* const data = image->data;

    const uint32_t* source = pixels();
    const size_t sourceStride = static_cast<size_t>(width());
    if (image->bits_per_pixel == 32) {
        // Pixels are written as native 32-bit words; Xlib swaps them on the
        // way out when the server's byte order differs.
        image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
        for (int row = top; row < bottom; ++row) {
            auto* out = reinterpret_cast<uint32_t*>(data + stride * static_cast<size_t>((row - top) * z));
            const uint32_t* in = source + sourceStride * static_cast<size_t>(row) + left;
            uint32_t* cursor = out;
            for (int column = left; column < right; ++column) {
                const auto value = static_cast<uint32_t>(convert(*in++));
                for (int k = 0; k < z; ++k) *cursor++ = value;
            }
            for (int k = 1; k < z; ++k) {
                std::memcpy(data + stride * static_cast<size_t>((row - top) * z + k), out, static_cast<size_t>(outWidth) * 4);
            }
        }
    } else {
        // Other pixel sizes (16 or 24 bits): slow but general.
        for (int row = top; row < bottom; ++row) {
            for (int column = left; column < right; ++column) {
                const unsigned long value = convert(source[sourceStride * static_cast<size_t>(row) + column]);
                for (int dy = 0; dy < z; ++dy) {
                    for (int dx = 0; dx < z; ++dx) {
                        XPutPixel(image, (column - left) * z + dx, (row - top) * z + dy, value);
                    }
                }
            }
        }
    }
    XPutImage(display_, window_, gc_, image, 0, 0, left * z, top * z, static_cast<unsigned>(outWidth),
              static_cast<unsigned>(outHeight));
    image->data = nullptr;  // the buffer belongs to scratch_
    XDestroyImage(image);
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
        if (handled || !wait) return true;

        // The display's connection and the watches (sockets, pipes) together,
        // waking in time to drop clipboard transfers whose requestors went
        // silent.
        bool watchHandled = false;
        short revents = 0;
        if (!waitForInput(ConnectionNumber(display_), clipboard_.msUntilExpiry(), watchHandled, revents)) {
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
        if (watchHandled) return true;
    }
}

void X11Screen::handleEvent(XEvent& event)
{
    // The input method sees every event first and may consume it (the
    // first keys of a compose sequence, for instance).
    if (keyboard_.filter(event)) return;
    if (clipboard_.handleEvent(event)) return;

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
    case FocusOut: keyboard_.focus(event.type == FocusIn); break;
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

    const int width = std::max(1, event.width / zoom_);
    const int height = std::max(1, event.height / zoom_);
    if (width == this->width() && height == this->height()) return;
    allocate(width, height);
    if (sink_) sink_->resized(width, height);
}

int X11Screen::toScreenX(int windowX) const { return windowX < 0 ? 0 : std::min(windowX / zoom_, width() - 1); }

int X11Screen::toScreenY(int windowY) const { return windowY < 0 ? 0 : std::min(windowY / zoom_, height() - 1); }

void X11Screen::handleButton(const XButtonEvent& event, bool press)
{
    const int x = toScreenX(event.x);
    const int y = toScreenY(event.y);
    switch (event.button) {
    case Button1:
        if (press) {
            penDown_ = true;
            if (sink_) sink_->penDown(x, y);
        } else if (penDown_) {
            penDown_ = false;
            if (sink_) sink_->penUp(x, y);
        }
        break;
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
        if (ch == 0x7F && key == x11::vk::Delete) continue;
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
// manager may start or end while the reader runs.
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

void X11Screen::setFullScreen(bool on)
{
    if (lost_) return;
    const bool managed = managerSupports(netWmStateFullscreen_);
    if (!mapped_) {
        // Before mapping, the window manager reads the state from the
        // property when it takes the window on.
        if (on) {
            XChangeProperty(display_, window_, netWmState_, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&netWmStateFullscreen_), 1);
        } else {
            XDeleteProperty(display_, window_, netWmState_);
        }
    } else if (managed) {
        if (on && !fullScreen_) {
            Window root = 0;
            int x = 0, y = 0;
            unsigned width = 0, height = 0, border = 0, depth = 0;
            if (XGetGeometry(display_, window_, &root, &x, &y, &width, &height, &border, &depth)) {
                normalWidth_ = width;
                normalHeight_ = height;
            }
        }
        // A mapped window asks the window manager through the root window.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window_;
        event.xclient.message_type = netWmState_;
        event.xclient.format = 32;
        event.xclient.data.l[0] = on ? 1 : 0;  // add or remove
        event.xclient.data.l[1] = static_cast<long>(netWmStateFullscreen_);
        event.xclient.data.l[2] = 0;
        event.xclient.data.l[3] = 1;  // the request comes from an application
        XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        // The manager handles the requests in order: out of full screen
        // first, then back to the size the window had.
        if (!on && normalWidth_ > 0 && normalHeight_ > 0) XResizeWindow(display_, window_, normalWidth_, normalHeight_);
    }
    fullScreen_ = on;
    // Without a manager nobody else will: the window covers the root window
    // itself. The framebuffer follows when the ConfigureNotify arrives.
    if (!managed) coverRoot(on);
    XFlush(display_);
}

void X11Screen::coverRoot(bool on)
{
    if (on == coveringRoot_) return;
    if (on) {
        Window root = 0;
        unsigned border = 0;
        unsigned depth = 0;
        XWindowAttributes rootAttributes{};
        if (!XGetGeometry(display_, window_, &root, &savedX_, &savedY_, &savedWidth_, &savedHeight_, &border, &depth) ||
            !XGetWindowAttributes(display_, root_, &rootAttributes))
            return;
        // Whole framebuffer pixels, as the size hints ask for.
        const int width = std::min(rootAttributes.width, maxExtent() * zoom_) / zoom_ * zoom_;
        const int height = std::min(rootAttributes.height, maxExtent() * zoom_) / zoom_ * zoom_;
        XMoveResizeWindow(display_, window_, 0, 0, static_cast<unsigned>(std::max(width, zoom_)),
                          static_cast<unsigned>(std::max(height, zoom_)));
        XRaiseWindow(display_, window_);
    } else {
        XMoveResizeWindow(display_, window_, savedX_, savedY_, savedWidth_, savedHeight_);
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
        XResizeWindow(display_, window_, static_cast<unsigned>(width * zoom_), static_cast<unsigned>(height * zoom_));
        XFlush(display_);
    }
    Screen::resize(width, height);
}

}  // namespace

std::unique_ptr<Screen> CreateX11Screen(const ScreenOptions& options, std::string& error)
{
    auto screen = std::make_unique<X11Screen>();
    if (!screen->open(options, error)) return nullptr;
    return screen;
}

}  // namespace platform::backend
