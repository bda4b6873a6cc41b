// What the desktop benchmarks share: the tavrel process started on a test
// display, and whether a window of a given process is shown.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tavrel::bench {

// Whether a viewable window, at any depth under parent, has _NET_WM_PID pid.
inline bool Viewable(Display* display, Window parent, Atom netWmPid, pid_t pid)
{
    Window root, up, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
                Success &&
            data && items == 1 && *reinterpret_cast<long*>(data) == pid) {
            XWindowAttributes a{};
            found = XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable;
        }
        if (data) XFree(data);
        if (!found) found = Viewable(display, children[i], netWmPid, pid);
    }
    if (children) XFree(children);
    return found;
}

// Starts tavrel with args on display; runtime, when not empty, becomes its
// XDG_RUNTIME_DIR. The child's pid, or -1.
inline pid_t StartReader(const std::string& display, const std::string& runtime, const std::vector<std::string>& args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        if (!runtime.empty()) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>("tavrel")};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TAVREL_EXECUTABLE, argv.data());
        _exit(127);
    }
    return pid;
}

}  // namespace tavrel::bench
