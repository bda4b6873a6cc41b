// The reader started on a private Xvfb server: its window appears with the
// program's title and class, and a close request from the window manager
// ends the run cleanly with the settings saved.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/reader_process.h"
#include "support/window_manager.h"
#include "support/x11_windows.h"
#include "support/xvfb_server.h"

namespace {

using tavrel::test::WindowFromPid;

using namespace std::chrono_literals;
using tavrel::test::XvfbServer;

// Serves both as the WM_CLASS class that FindReader looks for and as the _NET_WM_NAME the test
// expects.
constexpr char Title[] = "Tavrel (Selvandor)";

// Finds a top-level window whose WM_CLASS class is the reader's.
Window FindReader(Display* display)
{
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    // Only direct children of the root are scanned, which is enough here because no window manager
    // runs to put a frame around the reader. A failed query is reported as 0, the same as no
    // window found.
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XClassHint hint{};
        if (XGetClassHint(display, children[i], &hint)) {
            // Only res_class is compared, not res_name, and the loop stops at the first match.
            if (hint.res_class && std::string(hint.res_class) == Title) found = children[i];
            // Both strings are freed after every successful XGetClassHint, whether the window
            // matched or not.
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    if (children) XFree(children);
    return found;
}

// Reads _NET_WM_NAME as UTF8_STRING and returns an empty string when the call fails or returns no
// data.
std::string WindowName(Display* display, Window w)
{
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    std::string name;
    // The length 1024 is counted in 32-bit units, so up to 4096 bytes of title are read.
    if (XGetWindowProperty(display, w, netName, 0, 1024, False, utf8, &type, &format, &items, &after, &data) == Success && data) {
        // With format 8, items counts bytes, so the copy takes exactly the property's length and
        // does not rely on a terminating null.
        name.assign(reinterpret_cast<char*>(data), items);
        XFree(data);
    }
    return name;
}

TEST(ReaderWindow, AppearsWithItsTitleAndClosesWhenTheWindowManagerAsks)
{
    const std::string xvfb = tavrel::test::FindXvfb();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer server;
    std::string error;
    ASSERT_TRUE(server.start(xvfb, error)) << error;

    // The directory name carries the test's pid, so concurrent runs write to different registry
    // files.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tavrel-x11-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string registry = (dir / "registry.reg").string();

    // The registry file does not exist yet, so this is the reader's first start. A negative pid
    // means the start failed.
    const pid_t reader = tavrel::test::StartReader({"--registry", registry, "--log", "/dev/null"}, server.name());
    ASSERT_GE(reader, 0);

    Display* display = XOpenDisplay(server.name().c_str());
    ASSERT_NE(display, nullptr);
    Window w = 0;
    // Polls every 20 ms for up to 10 s. The loop ends as soon as a window is found or the deadline
    // passes, and w stays 0 on timeout.
    for (auto deadline = std::chrono::steady_clock::now() + 10s; !w && std::chrono::steady_clock::now() < deadline;) {
        w = FindReader(display);
        if (!w) std::this_thread::sleep_for(20ms);
    }
    ASSERT_NE(w, 0u) << "the reader's window did not appear";
    EXPECT_EQ(WindowName(display, w), Title);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, w, &attributes));
    // A first start on the 1024 x 768 screen: portrait, two thirds of its height.
    EXPECT_EQ(attributes.width, 384);
    // 768 × 2/3 gives 512, and the width checked above, 384, is three quarters of that.
    EXPECT_EQ(attributes.height, 512);

    // The window manager's close request.
    XEvent event{};
    // This builds the ClientMessage a window manager sends: WM_PROTOCOLS type, 32-bit data, the
    // WM_DELETE_WINDOW atom in l[0] and a timestamp in l[1].
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, X delivers the event to the client that created the window, which
    // is the reader.
    XSendEvent(display, w, False, NoEventMask, &event);
    // The flush sends the event now instead of leaving it in Xlib's buffer while the test polls.
    XFlush(display);

    int status = -1;
    pid_t done = 0;
    // With WNOHANG, waitpid returns 0 while the reader is still running, so the loop keeps polling
    // every 20 ms for up to 10 s.
    for (auto deadline = std::chrono::steady_clock::now() + 10s; !done && std::chrono::steady_clock::now() < deadline;) {
        done = waitpid(reader, &status, WNOHANG);
        if (!done) std::this_thread::sleep_for(20ms);
    }
    // On timeout the reader is killed outright. Otherwise it has already been reaped by waitpid,
    // so it goes to ForgetChild instead of EndChild.
    if (!done) tavrel::test::EndChild(reader, 0ms, SIGKILL);
    else tavrel::test::ForgetChild(reader);
    // The display is closed before the assertions, because a failing ASSERT returns from the test
    // and would skip this.
    XCloseDisplay(display);
    ASSERT_TRUE(done) << "the reader did not end after the close request";
    // Checking WIFEXITED first makes sure a death by signal fails here rather than yielding a
    // meaningless exit code.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::ifstream in(registry);
    std::stringstream text;
    text << in.rdbuf();
    // The registry started absent, so a Lesson value of 1 can only have been written by the reader
    // at exit. The file's text is printed when it is missing.
    EXPECT_NE(text.str().find("\"Lesson\"=dword:00000001"), std::string::npos) << "settings saved at exit:\n" << text.str();
    // The directory is removed only when every assertion above passed.
    std::filesystem::remove_all(dir);
}

// With the FullScreen switch the reader's window covers the screen, with a
// window manager and without one, and the reading window fills it: no part
// of the window is left outside the framebuffer (black).
TEST(ReaderWindow, FullScreenCoversTheScreenWithAndWithoutAWindowManager)
{
    const std::string xvfb = tavrel::test::FindXvfb();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "with openbox" : "without a window manager");
        XvfbServer server;
        std::string error;
        ASSERT_TRUE(server.start(xvfb, error)) << error;
        tavrel::test::WindowManager manager;
        if (managed && !manager.start(server.name(), error)) GTEST_SKIP() << error;

        const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tavrel-full-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        const std::string registry = (dir / "registry.reg").string();
        {
            std::ofstream out(registry);
            out << "Windows Registry Editor Version 5.00\n\n"
                   "[HKEY_CURRENT_USER\\software\\Quillmark]\n"
                   "\"FullScreen\"=dword:00000001\n\n"
                   "[HKEY_CURRENT_USER\\Software\\Quillmark\\Tavrel (Selvandor)]\n"
                   "\"FontName\"=\"Test Fixed\"\n";
        }
        const pid_t reader = tavrel::test::StartReader({"--registry", registry, "--log", "/dev/null"}, server.name());
        ASSERT_GE(reader, 0);
        Display* display = XOpenDisplay(server.name().c_str());
        ASSERT_NE(display, nullptr);
        const Window rootWindow = DefaultRootWindow(display);
        XWindowAttributes root{};
        XGetWindowAttributes(display, rootWindow, &root);
        Window w = 0;
        bool covers = false;
        uint32_t corner = 0;
        std::string seen;
        for (auto deadline = std::chrono::steady_clock::now() + 10s; !covers && std::chrono::steady_clock::now() < deadline;) {
            std::this_thread::sleep_for(20ms);
            // Under a manager the reader's window is inside a frame.
            w = WindowFromPid(display, rootWindow, reader);
            if (!w) continue;
            XWindowAttributes a{};
            int x = -1, y = -1;
            Window child = 0;
            if (!XGetWindowAttributes(display, w, &a) || a.map_state != IsViewable) continue;
            XTranslateCoordinates(display, w, rootWindow, 0, 0, &x, &y, &child);
            seen =
                std::to_string(a.width) + "x" + std::to_string(a.height) + " at " + std::to_string(x) + "," + std::to_string(y);
            if (x != 0 || y != 0 || a.width != root.width || a.height != root.height) continue;
            XImage* image = XGetImage(display, w, a.width - 1, a.height - 1, 1, 1, AllPlanes, ZPixmap);
            if (!image) continue;
            corner = static_cast<uint32_t>(XGetPixel(image, 0, 0));
            XDestroyImage(image);
            covers = corner != 0;
        }
        EXPECT_TRUE(covers) << "the window is " << seen << ", the screen " << root.width << "x" << root.height
                            << ", bottom right pixel " << corner;

        const int status = tavrel::test::EndChild(reader, 10s);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        XCloseDisplay(display);
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
