// Finding a process's X window from outside, as the desktop tests and
// benchmarks do: by the _NET_WM_PID its window carries.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/types.h>

namespace tavrel::test {

// The window, at any depth under parent, whose _NET_WM_PID is pid, or 0.
inline Window WindowFromPid(Display* display, Window parent, pid_t pid)
{
    Window root, up, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
                Success &&
            data && items == 1 && *reinterpret_cast<long*>(data) == pid)
            found = children[i];
        if (data) XFree(data);
        if (!found) found = WindowFromPid(display, children[i], pid);
    }
    if (children) XFree(children);
    return found;
}

// Whether pid has a window that is mapped and shown.
inline bool ShowsWindow(Display* display, pid_t pid)
{
    const Window w = WindowFromPid(display, DefaultRootWindow(display), pid);
    XWindowAttributes a{};
    return w && XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable;
}

}  // namespace tavrel::test
