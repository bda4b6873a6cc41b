// The X11 screen's place on the desktop: the monitors (RandR), the size a
// first start opens at, the normal rectangle and maximised state the program
// stores, and placing the window where it was, brought onto a monitor that
// is there now and within the part of it the window manager leaves to
// windows (the work area: the monitor less its panels), never smaller than
// the program's minimum, which the size hints announce as well.
//
// Positions are the client window's own, in root coordinates, and the size
// hints ask for static gravity, so that the position read at exit and the
// one given at the next start name the same spot whatever frame the window
// manager draws around the window.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "backend/x11/x11_screen_window.h"

namespace platform::backend::x11 {
namespace {

// Desktops and coordinates beyond these in _NET_WORKAREA are taken for
// garbage.
constexpr long MaxDesktops = 64;
constexpr long MaxCoordinate = 32767;

// A first start's window is this share of the monitor's height, and as wide
// as a page held upright: three quarters of its height.
constexpr int ReadingHeightNumerator = 2;
constexpr int ReadingHeightDenominator = 3;
constexpr int PageWidthNumerator = 3;
constexpr int PageWidthDenominator = 4;

struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The monitors of the display, the primary one first; the whole root window
// when the server has no RandR 1.5 or reports no monitor.
std::vector<Area> Monitors(Display* display, Window root)
{
    std::vector<Area> monitors;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5))) {
        int count = 0;
        if (XRRMonitorInfo* info = XRRGetMonitors(display, root, True, &count)) {
            for (int i = 0; i < count; ++i) {
                if (info[i].width <= 0 || info[i].height <= 0) continue;
                const Area area{info[i].x, info[i].y, info[i].width, info[i].height};
                if (info[i].primary) monitors.insert(monitors.begin(), area);
                else monitors.push_back(area);
            }
            XRRFreeMonitors(info);
        }
    }
    if (monitors.empty()) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, root, &attributes))
            monitors.push_back(Area{0, 0, std::max(1, attributes.width), std::max(1, attributes.height)});
        else monitors.push_back(Area{0, 0, 1, 1});
    }
    return monitors;
}

// The work area of the current desktop (_NET_WORKAREA, one rectangle per
// desktop), or nothing when the window manager keeps none.
std::optional<Area> WorkArea(Display* display, Window root)
{
    const Atom workArea = XInternAtom(display, "_NET_WORKAREA", False);
    const Atom currentDesktop = XInternAtom(display, "_NET_CURRENT_DESKTOP", False);
    auto cardinals = [&](Atom property, long length) {
        std::vector<long> values;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, root, property, 0, length, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
                Success &&
            data && type == XA_CARDINAL && format == 32) {
            const auto* longs = reinterpret_cast<const long*>(data);
            values.assign(longs, longs + count);
        }
        if (data) XFree(data);
        return values;
    };
    const std::vector<long> desktop = cardinals(currentDesktop, 1);
    const long index = desktop.empty() ? 0 : desktop.front();
    if (index < 0 || index >= MaxDesktops) return std::nullopt;
    const std::vector<long> areas = cardinals(workArea, 4 * (index + 1));
    if (areas.size() < static_cast<size_t>(4 * (index + 1))) return std::nullopt;
    const long* area = &areas[static_cast<size_t>(4 * index)];
    if (area[2] <= 0 || area[3] <= 0 || area[2] > MaxCoordinate || area[3] > MaxCoordinate || std::abs(area[0]) > MaxCoordinate ||
        std::abs(area[1]) > MaxCoordinate)
        return std::nullopt;
    return Area{static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]), static_cast<int>(area[3])};
}

// The part of a monitor inside the work area; the monitor itself when the
// two do not meet (a work area the manager got wrong, or none).
Area WithinWorkArea(const Area& monitor, const std::optional<Area>& work)
{
    if (!work) return monitor;
    const int left = std::max(monitor.x, work->x);
    const int top = std::max(monitor.y, work->y);
    const int right = std::min(monitor.x + monitor.width, work->x + work->width);
    const int bottom = std::min(monitor.y + monitor.height, work->y + work->height);
    if (right <= left || bottom <= top) return monitor;
    return Area{left, top, right - left, bottom - top};
}

long long Overlap(const Area& a, const ScreenPlacement& p)
{
    const long long left = std::max<long long>(a.x, p.x);
    const long long top = std::max<long long>(a.y, p.y);
    const long long right = std::min<long long>(static_cast<long long>(a.x) + a.width, static_cast<long long>(p.x) + p.width);
    const long long bottom = std::min<long long>(static_cast<long long>(a.y) + a.height, static_cast<long long>(p.y) + p.height);
    return right > left && bottom > top ? (right - left) * (bottom - top) : 0;
}

// The rectangle made to fit the area and moved inside it.
ScreenPlacement Inside(ScreenPlacement p, const Area& a)
{
    p.width = std::clamp(p.width, 1, a.width);
    p.height = std::clamp(p.height, 1, a.height);
    p.x = std::clamp(p.x, a.x, a.x + a.width - p.width);
    p.y = std::clamp(p.y, a.y, a.y + a.height - p.height);
    return p;
}

}  // namespace

ScreenPlacement X11Screen::readingPlacement()
{
    const Area monitor = Monitors(display_, root_).front();
    ScreenPlacement p;
    p.height = std::max(1, monitor.height * ReadingHeightNumerator / ReadingHeightDenominator);
    p.width = std::max(1, p.height * PageWidthNumerator / PageWidthDenominator);
    p.width = std::min({p.width, monitor.width, toWindow(maxExtent())});
    p.height = std::min(p.height, toWindow(maxExtent()));
    p.x = monitor.x + (monitor.width - p.width) / 2;
    p.y = monitor.y + (monitor.height - p.height) / 2;
    return p;
}

ScreenPlacement X11Screen::ontoMonitor(const ScreenPlacement& placement)
{
    const std::vector<Area> monitors = Monitors(display_, root_);
    const Area* best = &monitors.front();
    long long bestOverlap = 0;
    for (const Area& monitor : monitors) {
        const long long overlap = Overlap(monitor, placement);
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = &monitor;
        }
    }
    // A work area left on the root by a manager that has gone counts for
    // nothing.
    const bool workAreaKept = managerSupports(XInternAtom(display_, "_NET_WORKAREA", False));
    return Inside(placement, WithinWorkArea(*best, workAreaKept ? WorkArea(display_, root_) : std::nullopt));
}

int X11Screen::minimumWindowWidth() const
{
    const int minimum = std::clamp(toWindow(minimumWidth()), zoom_, toWindow(maxExtent()));
    return explicitSize_ ? std::min(minimum, explicitWidth_) : minimum;
}

int X11Screen::minimumWindowHeight() const
{
    const int minimum = std::clamp(toWindow(minimumHeight()), zoom_, toWindow(maxExtent()));
    return explicitSize_ ? std::min(minimum, explicitHeight_) : minimum;
}

void X11Screen::setMinimumSize(int width, int height)
{
    Screen::setMinimumSize(width, height);
    if (lost_) return;
    setSizeHints(hinted_, hintedUserPlaced_);
    XFlush(display_);
}

bool X11Screen::currentGeometry(ScreenPlacement& placement)
{
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(display_, window_, &root, &x, &y, &width, &height, &border, &depth)) return false;
    if (!XTranslateCoordinates(display_, window_, root_, 0, 0, &x, &y, &child)) return false;
    placement.x = x;
    placement.y = y;
    placement.width = static_cast<int>(width);
    placement.height = static_cast<int>(height);
    return true;
}

bool X11Screen::maximizedNow()
{
    if (!mapped_) return maximized_;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool vertical = false, horizontal = false;
    if (XGetWindowProperty(display_, window_, netWmState_, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == XA_ATOM && format == 32) {
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            vertical = vertical || atoms[i] == netWmStateMaximizedVert_;
            horizontal = horizontal || atoms[i] == netWmStateMaximizedHorz_;
        }
    }
    if (data) XFree(data);
    return vertical && horizontal;
}

void X11Screen::rememberNormal()
{
    if (lost_ || !mapped_ || fullScreen_ || coveringRoot_ || maximizedNow()) return;
    ScreenPlacement now;
    if (currentGeometry(now)) normal_ = now;
}

void X11Screen::fitFrame()
{
    if (!frameFitPending_ || lost_ || !mapped_) return;
    if (fullScreen_ || coveringRoot_ || maximizedNow()) {
        frameFitPending_ = false;
        return;
    }
    // _NET_FRAME_EXTENTS: left, right, top and bottom; until the manager
    // sets it the window is not framed yet.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long extents[4] = {};
    bool known = false;
    if (XGetWindowProperty(display_, window_, netFrameExtents_, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && count == 4) {
        const auto* values = reinterpret_cast<const long*>(data);
        for (int i = 0; i < 4; ++i) extents[i] = std::clamp(values[i], 0L, 4096L);
        known = true;
    }
    if (data) XFree(data);
    ScreenPlacement client;
    if (!known || !currentGeometry(client)) return;
    frameFitPending_ = false;
    const int left = static_cast<int>(extents[0]), right = static_cast<int>(extents[1]);
    const int top = static_cast<int>(extents[2]), bottom = static_cast<int>(extents[3]);
    ScreenPlacement frame{client.x - left, client.y - top, client.width + left + right, client.height + top + bottom, false};
    const ScreenPlacement fitted = ontoMonitor(frame);
    if (fitted.x == frame.x && fitted.y == frame.y && fitted.width == frame.width && fitted.height == frame.height) return;
    client.x = fitted.x + left;
    client.y = fitted.y + top;
    client.width = std::max(zoom_, (fitted.width - left - right) / zoom_ * zoom_);
    client.height = std::max(zoom_, (fitted.height - top - bottom) / zoom_ * zoom_);
    XMoveResizeWindow(display_, window_, client.x, client.y, static_cast<unsigned>(client.width),
                      static_cast<unsigned>(client.height));
    XFlush(display_);
}

bool X11Screen::placement(ScreenPlacement& placement)
{
    if (lost_) return false;
    rememberNormal();
    placement = normal_;
    // In full screen, the state it began in and will end in.
    placement.maximized = fullScreen_ || coveringRoot_ ? maximized_ : maximizedNow();
    return placement.width > 0 && placement.height > 0;
}

void X11Screen::writeInitialState()
{
    std::vector<Atom> states;
    if (fullScreen_) states.push_back(netWmStateFullscreen_);
    if (maximized_) states.insert(states.end(), {netWmStateMaximizedVert_, netWmStateMaximizedHorz_});
    if (states.empty()) {
        XDeleteProperty(display_, window_, netWmState_);
    } else {
        XChangeProperty(display_, window_, netWmState_, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(states.data()), static_cast<int>(states.size()));
    }
}

void X11Screen::setSizeHints(const ScreenPlacement& placement, bool userPlaced)
{
    hinted_ = placement;
    hintedUserPlaced_ = userPlaced;
    XSizeHints* size = XAllocSizeHints();
    if (!size) return;
    // The window grows in whole framebuffer pixels. A size from the command
    // line leaves the position to the window manager; otherwise the program
    // names it (centred on a first start, where the user left it later).
    size->flags = PMinSize | PResizeInc | PBaseSize | PWinGravity;
    size->flags |= userPlaced ? USPosition | USSize : explicitSize_ ? PSize : PPosition | PSize;
    size->x = placement.x;
    size->y = placement.y;
    size->width = placement.width;
    size->height = placement.height;
    size->min_width = minimumWindowWidth();
    size->min_height = minimumWindowHeight();
    size->width_inc = zoom_;
    size->height_inc = zoom_;
    size->base_width = 0;
    size->base_height = 0;
    size->win_gravity = StaticGravity;
    XSetWMNormalHints(display_, window_, size);
    XFree(size);
}

bool X11Screen::place(const ScreenPlacement& placement)
{
    if (lost_) return false;
    ScreenPlacement target = placement;
    if (explicitSize_) {
        target.width = deviceWidth() * zoom_;
        target.height = deviceHeight() * zoom_;
        target.maximized = false;
    }
    target.width = std::clamp(target.width, minimumWindowWidth(), toWindow(maxExtent()));
    target.height = std::clamp(target.height, minimumWindowHeight(), toWindow(maxExtent()));
    target = ontoMonitor(target);
    // Whole framebuffer pixels, as the size hints ask for.
    target.width = std::max(zoom_, target.width / zoom_ * zoom_);
    target.height = std::max(zoom_, target.height / zoom_ * zoom_);

    // In full screen (which the window may already be asked for while it
    // is made) the rectangle and the state are kept for when it ends; a
    // window not yet mapped takes the rectangle at once, so that a manager
    // that takes it on in full screen knows where it belongs.
    normal_ = target;
    frameFitPending_ = true;
    setSizeHints(target, true);
    if (!coveringRoot_ && (!fullScreen_ || !mapped_))
        XMoveResizeWindow(display_, window_, target.x, target.y, static_cast<unsigned>(target.width),
                          static_cast<unsigned>(target.height));
    if (!mapped_) {
        maximized_ = target.maximized;
        writeInitialState();
    } else if (fullScreen_ || coveringRoot_) {
        maximized_ = target.maximized;
    } else if (target.maximized != maximizedNow()) {
        requestMaximized(target.maximized);
    }
    XFlush(display_);
    // The framebuffer takes the new size at once, so the program lays its
    // windows out for it before the first picture.
    const int width = fromWindow(target.width);
    const int height = fromWindow(target.height);
    if (fullScreen_ || coveringRoot_) return true;
    if (scale() != 1.0) {
        if (target.width != deviceWidth() || target.height != deviceHeight())
            resizeDevice(width, height, target.width, target.height);
    } else if (width != this->width() || height != this->height()) {
        Screen::resize(width, height);
    }
    return true;
}

}  // namespace platform::backend::x11
