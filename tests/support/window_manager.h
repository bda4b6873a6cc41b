// A real EWMH window manager (openbox) on a test's private Xvfb display,
// started with an empty configuration and stopped when the object goes away.
// start() returns once the manager has announced itself on the root window
// (_NET_SUPPORTING_WM_CHECK), so windows mapped afterwards are managed.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/child_process.h"

namespace tavrel::test {

// The window named by a WINDOW property of the given window, or 0.
inline Window WindowProperty(Display* display, Window window, const char* name)
{
    Atom atom = XInternAtom(display, name, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window result = 0;
    if (XGetWindowProperty(display, window, atom, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && type == XA_WINDOW && format == 32 && count == 1)
        result = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return result;
}

// The window the manager calls active (_NET_ACTIVE_WINDOW on the root), or 0.
inline Window ActiveWindow(Display* display) { return WindowProperty(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW"); }

class WindowManager {
public:
    ~WindowManager() { stop(); }

    // Starts openbox on display (":N"); false with a reason when it cannot
    // be found or does not come up within 10 s.
    bool start(const std::string& display, std::string& error)
    {
        if (access("/usr/bin/openbox", X_OK) != 0) {
            error = "openbox is not installed (scripts/deps installs it)";
            return false;
        }
        char config[] = "/tmp/tavrel-openbox-XXXXXX";
        if (!mkdtemp(config)) {
            error = "cannot make a folder for openbox's configuration";
            return false;
        }
        configDir_ = config;
        // In a process group of its own that ends with the test, however
        // the test ends (support/child_process.h).
        pid_ = SpawnChild([&] {
            int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, 0);
                dup2(null, 1);
                dup2(null, 2);
            }
            setenv("DISPLAY", display.c_str(), 1);
            // An empty home of its own: no user configuration, no session.
            setenv("HOME", configDir_.c_str(), 1);
            setenv("XDG_CONFIG_HOME", configDir_.c_str(), 1);
            execl("/usr/bin/openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        });
        if (pid_ < 0) {
            error = "fork failed";
            stop();
            return false;
        }
        Display* x = XOpenDisplay(display.c_str());
        if (!x) {
            error = "cannot open " + display;
            stop();
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool ready = false;
        while (!ready && std::chrono::steady_clock::now() < deadline) {
            ready = WindowProperty(x, DefaultRootWindow(x), "_NET_SUPPORTING_WM_CHECK") != 0;
            if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                ForgetChild(pid_);
                pid_ = -1;
                break;
            }
        }
        // It announces itself before it has finished starting, and a window
        // mapped in between is never taken on: it is ready once a window of
        // ours, mapped again until it is, has been framed and shown.
        if (ready) ready = probe(x, deadline);
        // The connection stays open while the manager runs. Closed, the
        // server would give its client number, and so the probe's window
        // id, to the next program: a window of a test could then be taken
        // for the probe while openbox is still letting the probe go, and
        // lose its state and its size to that.
        probeDisplay_ = x;
        if (!ready) {
            error = "openbox did not come up on " + display;
            stop();
            return false;
        }
        return true;
    }

    void stop()
    {
        if (pid_ > 0) {
            EndChild(pid_, std::chrono::seconds(5));
            pid_ = -1;
        }
        if (probeDisplay_) {
            XCloseDisplay(probeDisplay_);
            probeDisplay_ = nullptr;
        }
        if (!configDir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(configDir_, ignored);
            configDir_.clear();
        }
    }

private:
    static bool probe(Display* x, std::chrono::steady_clock::time_point deadline)
    {
        const Window probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
        bool shown = false;
        while (!shown && std::chrono::steady_clock::now() < deadline) {
            XUnmapWindow(x, probe);
            XMapWindow(x, probe);
            XSync(x, False);
            for (int i = 0; i < 10 && !shown; ++i) {
                XWindowAttributes a{};
                shown = XGetWindowAttributes(x, probe, &a) && a.map_state == IsViewable;
                if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        XDestroyWindow(x, probe);
        XSync(x, False);
        return shown;
    }

    pid_t pid_ = -1;
    Display* probeDisplay_ = nullptr;
    std::string configDir_;
};

}  // namespace tavrel::test
