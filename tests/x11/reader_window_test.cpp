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

#include "support/xvfb_server.h"

namespace {

using namespace std::chrono_literals;
using tavrel::test::XvfbServer;

// Serves both as the WM_CLASS class that FindReader matches and as the _NET_WM_NAME the test
// expects.
constexpr char Title[] = "Tavrel (Selvandor)";

// Finds a top-level window whose WM_CLASS class is the reader's.
Window FindReader(Display* display)
{
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    // XQueryTree lists only the root's direct children, so a window reparented under a frame would
    // not be matched here.
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    // The loop ends at the first match, and the children array is freed once on every path after a
    // successful query.
    for (unsigned i = 0; i < count && !found; ++i) {
        XClassHint hint{};
        if (XGetClassHint(display, children[i], &hint)) {
            if (hint.res_class && std::string(hint.res_class) == Title) found = children[i];
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    if (children) XFree(children);
    return found;
}

std::string WindowName(Display* display, Window w)
{
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    std::string name;
    // UTF8_STRING is requested with format 8, so items counts bytes. A property of another type
    // yields no items, and the name stays empty.
    if (XGetWindowProperty(display, w, netName, 0, 1024, False, utf8, &type, &format, &items, &after, &data) == Success && data) {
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

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tavrel-x11-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string registry = (dir / "registry.reg").string();

    // The child sets DISPLAY to the private server before exec. If exec fails, _exit(127) ends the
    // child without running the test framework's exit handlers.
    const pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        setenv("DISPLAY", server.name().c_str(), 1);
        execl(TAVREL_EXECUTABLE, "tavrel", "--registry", registry.c_str(), "--log", "/dev/null", static_cast<char*>(nullptr));
        _exit(127);
    }

    Display* display = XOpenDisplay(server.name().c_str());
    ASSERT_NE(display, nullptr);
    Window w = 0;
    // The reader maps its window asynchronously, so the root is polled every 20 ms for up to 10 s.
    for (auto deadline = std::chrono::steady_clock::now() + 10s; !w && std::chrono::steady_clock::now() < deadline;) {
        w = FindReader(display);
        if (!w) std::this_thread::sleep_for(20ms);
    }
    ASSERT_NE(w, 0u) << "the reader's window did not appear";
    EXPECT_EQ(WindowName(display, w), Title);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, w, &attributes));
    // The registry file does not exist yet, so these are the sizes the reader picks with no stored
    // settings.
    EXPECT_EQ(attributes.width, 480);
    EXPECT_EQ(attributes.height, 640);

    // The window manager's close request.
    XEvent event{};
    // This is a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW in l[0]. With NoEventMask,
    // XSendEvent delivers it to the client that created the window.
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, w, False, NoEventMask, &event);
    XFlush(display);

    int status = -1;
    pid_t done = 0;
    for (auto deadline = std::chrono::steady_clock::now() + 10s; !done && std::chrono::steady_clock::now() < deadline;) {
        done = waitpid(reader, &status, WNOHANG);
        if (!done) std::this_thread::sleep_for(20ms);
    }
    // A reader that ignored the request is killed and reaped, so no process outlives the test.
    if (!done) {
        kill(reader, SIGKILL);
        waitpid(reader, &status, 0);
    }
    // The display is closed before the assertions below, which return early on failure.
    XCloseDisplay(display);
    ASSERT_TRUE(done) << "the reader did not end after the close request";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::ifstream in(registry);
    std::stringstream text;
    text << in.rdbuf();
    // The file was absent at start, so this setting can only have been written by the reader on
    // its way out.
    EXPECT_NE(text.str().find("\"Lesson\"=dword:00000001"), std::string::npos) << "settings saved at exit:\n" << text.str();
    std::filesystem::remove_all(dir);
}

}  // namespace
