// Finding a process's X window from outside, as the desktop tests and
// benchmarks do: by the _NET_WM_PID its window carries.
//
// Under a window manager windows come and go while the tree is walked (a
// frame torn down, a probe window destroyed): a request about a window that
// is gone gets a BadWindow error, which Xlib's default handler answers by
// ending the whole process. The walk runs with a handler that ignores such
// errors (XErrorGuard) and treats a window that went away as one without
// children and properties.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/types.h>

namespace tavrel::test {

// While it lives, X protocol errors on display are counted, not fatal. The
// previous handler comes back when it goes, after the requests made so far
// have been answered (so their errors are seen here).
class XErrorGuard {
public:
    explicit XErrorGuard(Display* display) : display_(display)
    {
        XSync(display_, False);
        errors() = 0;
        previous_ = XSetErrorHandler(&Count);
    }
    ~XErrorGuard()
    {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    XErrorGuard(const XErrorGuard&) = delete;
    XErrorGuard& operator=(const XErrorGuard&) = delete;

    // The errors since the guard was made.
    int count()
    {
        XSync(display_, False);
        return errors();
    }

private:
    static int& errors()
    {
        static int n = 0;
        return n;
    }
    static int Count(Display*, XErrorEvent*)
    {
        ++errors();
        return 0;
    }

    Display* display_;
    XErrorHandler previous_ = nullptr;
};

namespace x11_windows_detail {

inline Window WindowFromPid(Display* display, Window parent, pid_t pid, Atom netWmPid)
{
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    // A window that is gone has no children (XQueryTree fails).
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
                Success &&
            data && format == 32 && items == 1 && *reinterpret_cast<long*>(data) == pid)
            found = children[i];
        if (data) XFree(data);
        if (!found) found = WindowFromPid(display, children[i], pid, netWmPid);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace x11_windows_detail

// The window, at any depth under parent, whose _NET_WM_PID is pid, or 0.
// Windows that go away during the walk are skipped.
inline Window WindowFromPid(Display* display, Window parent, pid_t pid)
{
    XErrorGuard guard(display);
    const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
    return x11_windows_detail::WindowFromPid(display, parent, pid, netWmPid);
}

// Whether pid has a window that is mapped and shown.
inline bool ShowsWindow(Display* display, pid_t pid)
{
    const Window w = WindowFromPid(display, DefaultRootWindow(display), pid);
    if (!w) return false;
    XErrorGuard guard(display);
    XWindowAttributes a{};
    return XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable;
}

}  // namespace tavrel::test
