// The reader's window on a desktop: a first start opens it sized for
// reading, the size, place and maximised state it had at exit come back at
// the next start, on screen even when the screen has shrunk since, clear of
// the desktop's panels and never smaller than a readable minimum, and full
// screen gives them back when it ends, however it began; a size on the
// command line still wins, and its icon is the book icon in five sizes. At a scale factor (Xft.dpi set with xrdb, or --scale) the
// window is the logical size times the scale and the stored geometry is in the desktop's pixels. Each case runs the built reader
// on a private Xvfb server, under openbox where a window manager matters.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/reader_process.h"
#include "support/window_manager.h"
#include "support/x11_windows.h"
#include "support/xdotool.h"
#include "support/xvfb_server.h"

namespace {

using namespace std::chrono_literals;
using tavrel::test::WindowManager;
using tavrel::test::XvfbServer;

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

std::string Describe(const Rect& r)
{
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y);
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s)
{
    for (auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;) {
        if (done()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

// The settings file with the stored face (so no font chooser opens) and the
// given values of the program's key.
void WriteRegistry(const std::string& path, const std::map<std::string, int32_t>& values, bool fullScreen = false)
{
    std::ofstream out(path);
    out << "Windows Registry Editor Version 5.00\n\n";
    if (fullScreen) out << "[HKEY_CURRENT_USER\\software\\Quillmark]\n\"FullScreen\"=dword:00000001\n\n";
    out << "[HKEY_CURRENT_USER\\Software\\Quillmark\\Tavrel (Selvandor)]\n\"FontName\"=\"Test Fixed\"\n";
    for (const auto& [name, value] : values) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08x", static_cast<uint32_t>(value));
        out << "\"" << name << "\"=dword:" << hex << "\n";
    }
}

// A value of the program's key as stored, or nothing.
std::optional<int32_t> StoredValue(const std::string& path, const std::string& name)
{
    std::ifstream in(path);
    std::string line;
    const std::string prefix = "\"" + name + "\"=dword:";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return static_cast<int32_t>(std::stoul(line.substr(prefix.size()), nullptr, 16));
    return std::nullopt;
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One desktop: an Xvfb server of the given size, openbox when asked, and a
// connection of the test's own; the reader it starts ends with it.
class Desktop {
public:
    bool start(const std::string& screen, bool managed, std::string& error)
    {
        const std::string xvfb = tavrel::test::FindXvfb();
        if (xvfb.empty()) {
            error = "Xvfb is not installed";
            return false;
        }
        if (!server_.start(xvfb, error, screen)) return false;
        if (managed && !manager_.start(server_.name(), error)) return false;
        display_ = XOpenDisplay(server_.name().c_str());
        if (!display_) error = "cannot open " + server_.name();
        return display_ != nullptr;
    }

    ~Desktop()
    {
        if (reader_ > 0) tavrel::test::EndChild(reader_, 0ms, SIGKILL);
        if (display_) XCloseDisplay(display_);
    }

    Display* display() const { return display_; }
    Window root() const { return DefaultRootWindow(display_); }
    const std::string& name() const { return server_.name(); }

    // Starts the reader and waits until its window is shown; 0 when it is not.
    Window startReader(const std::string& runtime, const std::vector<std::string>& args)
    {
        reader_ = tavrel::test::StartReader(args, server_.name(), runtime);
        if (reader_ < 0) return 0;
        Window w = 0;
        WaitFor([&] {
            if (!tavrel::test::ShowsWindow(display_, reader_)) return false;
            w = tavrel::test::WindowFromPid(display_, root(), reader_);
            return w != 0;
        });
        return w;
    }

    // Asks the reader to close as the window manager's close box does;
    // its exit code, or -1 when it did not end.
    int closeReader(Window w)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, w, False, NoEventMask, &event);
        XFlush(display_);
        int status = -1;
        pid_t done = 0;
        WaitFor([&] { return (done = waitpid(reader_, &status, WNOHANG)) != 0; });
        if (done != reader_) return -1;
        tavrel::test::ForgetChild(reader_);
        reader_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The window's rectangle in root coordinates.
    Rect geometry(Window w)
    {
        Window root = 0, child = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        tavrel::test::XErrorGuard guard(display_);
        if (!XGetGeometry(display_, w, &root, &x, &y, &width, &height, &border, &depth)) return {};
        XTranslateCoordinates(display_, w, root, 0, 0, &x, &y, &child);
        return Rect{x, y, static_cast<int>(width), static_cast<int>(height)};
    }

    Rect rootSize()
    {
        XWindowAttributes a{};
        XGetWindowAttributes(display_, root(), &a);
        return Rect{0, 0, a.width, a.height};
    }

    // The 32-bit values of a property of the window.
    std::vector<long> cardinals(Window w, const char* name, Atom wanted)
    {
        std::vector<long> values;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, w, XInternAtom(display_, name, False), 0, 1 << 20, False, wanted, &type, &format, &count,
                               &after, &data) == Success &&
            data && format == 32) {
            const auto* longs = reinterpret_cast<const long*>(data);
            values.assign(longs, longs + count);
        }
        if (data) XFree(data);
        return values;
    }

    bool maximized(Window w)
    {
        const std::vector<long> states = cardinals(w, "_NET_WM_STATE", XA_ATOM);
        auto has = [&](const char* name) {
            const long atom = static_cast<long>(XInternAtom(display_, name, False));
            return std::find(states.begin(), states.end(), atom) != states.end();
        };
        return has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
    }

    // Types keys (xdotool's names) into the reader's window, given the
    // keyboard first: by the window manager where there is one.
    bool press(Window w, bool managed, const std::string& keys)
    {
        const std::string id = std::to_string(w);
        return tavrel::test::Xdotool(name(), {managed ? "windowactivate" : "windowfocus", "--sync", id}) &&
               tavrel::test::Xdotool(name(), {"key", keys});
    }

    // Whether the window covers the whole screen.
    bool coversScreen(Window w)
    {
        const Rect r = geometry(w), screen = rootSize();
        return r.x == 0 && r.y == 0 && r.width == screen.width && r.height == screen.height;
    }

    // The window's WM_NORMAL_HINTS.
    XSizeHints normalHints(Window w)
    {
        XSizeHints hints{};
        long supplied = 0;
        XGetWMNormalHints(display_, w, &hints, &supplied);
        return hints;
    }

    // Asks the window manager to end the window's full screen, as a pager
    // or a key of the manager's own does.
    void setFullScreen(Window w, bool on)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = XInternAtom(display_, "_NET_WM_STATE", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = on ? 1 : 0;
        event.xclient.data.l[1] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False));
        event.xclient.data.l[3] = 2;
        XSendEvent(display_, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(display_);
    }

    // Asks the window manager to maximise the window or give it back, as its
    // title bar's button does.
    void setMaximized(Window w, bool on)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = XInternAtom(display_, "_NET_WM_STATE", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = on ? 1 : 0;
        event.xclient.data.l[1] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        event.xclient.data.l[2] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        event.xclient.data.l[3] = 2;
        XSendEvent(display_, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(display_);
    }

private:
    XvfbServer server_;
    WindowManager manager_;
    Display* display_ = nullptr;
    pid_t reader_ = -1;
};

class WindowPlacement : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() / ("tavrel-placement-" + std::to_string(getpid()) + "-" +
                                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "run");
        chmod((dir_ / "run").c_str(), 0700);
        registry_ = (dir_ / "registry.reg").string();
        runtime_ = (dir_ / "run").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::vector<std::string> args(std::vector<std::string> more = {}) const
    {
        std::vector<std::string> all{"--registry", registry_, "--log", "/dev/null"};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }

    std::filesystem::path dir_;
    std::string registry_;
    std::string runtime_;
};

// A first start opens portrait, two thirds of the screen's height, centred;
// the rectangle the user then gives the window is stored at exit and the
// window opens with it at the next start.
TEST_F(WindowPlacement, FirstStartOpensForReadingAndTheStoredGeometryComesBack)
{
    WriteRegistry(registry_, {});
    Desktop desktop;
    std::string error;
    if (!desktop.start("1920x1080x24", true, error)) GTEST_SKIP() << error;

    Window w = desktop.startReader(runtime_, args());
    ASSERT_NE(w, 0u) << "the reader's window did not appear";
    const Rect first = desktop.geometry(w);
    EXPECT_EQ(first.height, 720) << Describe(first);
    EXPECT_EQ(first.width, 540) << Describe(first);
    EXPECT_NEAR(first.x + first.width / 2, 960, 2) << Describe(first);
    EXPECT_NEAR(first.y + first.height / 2, 540, 2) << Describe(first);

    // The user moves and sizes it (through the window manager).
    XMoveResizeWindow(desktop.display(), w, 100, 150, 500, 700);
    XFlush(desktop.display());
    ASSERT_TRUE(WaitFor([&] {
        const Rect r = desktop.geometry(w);
        return r.width == 500 && r.height == 700 && r.x == 100 && r.y == 150;
    })) << Describe(desktop.geometry(w));
    ASSERT_EQ(desktop.closeReader(w), 0);
    EXPECT_EQ(StoredValue(registry_, "WindowLeft"), 100) << FileText(registry_);
    EXPECT_EQ(StoredValue(registry_, "WindowTop"), 150);
    EXPECT_EQ(StoredValue(registry_, "WindowWidth"), 500);
    EXPECT_EQ(StoredValue(registry_, "WindowHeight"), 700);
    EXPECT_EQ(StoredValue(registry_, "WindowMaximized"), 0);

    w = desktop.startReader(runtime_, args());
    ASSERT_NE(w, 0u);
    const Rect again = desktop.geometry(w);
    EXPECT_EQ(Describe(again), "500x700+100+150");
    EXPECT_EQ(desktop.closeReader(w), 0);
}

// A stored rectangle from a larger desktop (or from a monitor unplugged
// since) is brought onto the screen the window opens on, frame and all,
// with a window manager and without one.
TEST_F(WindowPlacement, ComesBackOnScreenAfterTheScreenShrank)
{
    const struct {
        const char* what;
        Rect stored;
    } cases[] = {
        {"right of the screen", {1400, 600, 500, 400}},
        {"below and taller than the screen", {100, 900, 400, 900}},
        {"on a monitor left of the screen", {-1500, 200, 500, 400}},
        {"far off in both directions", {-30000, 30000, 300, 200}},
    };
    for (const bool managed : {true, false}) {
        Desktop desktop;
        std::string error;
        if (!desktop.start("800x600x24", managed, error)) GTEST_SKIP() << error;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (managed ? ", with openbox" : ", without a window manager"));
            WriteRegistry(registry_, {{"WindowLeft", c.stored.x},
                                      {"WindowTop", c.stored.y},
                                      {"WindowWidth", c.stored.width},
                                      {"WindowHeight", c.stored.height}});
            const Window w = desktop.startReader(runtime_, args());
            ASSERT_NE(w, 0u);
            // The frame the manager draws around the window counts too.
            Rect r;
            std::vector<long> frame;
            WaitFor([&] {
                r = desktop.geometry(w);
                frame = desktop.cardinals(w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
                if (frame.size() != 4) frame = {0, 0, 0, 0};
                return (!managed || frame[2] > 0) && r.x - frame[0] >= 0 && r.y - frame[2] >= 0 &&
                       r.x + r.width + frame[1] <= 800 && r.y + r.height + frame[3] <= 600;
            });
            EXPECT_GE(r.x - frame[0], 0) << Describe(r);
            EXPECT_GE(r.y - frame[2], 0) << Describe(r);
            EXPECT_LE(r.x + r.width + frame[1], 800) << Describe(r);
            EXPECT_LE(r.y + r.height + frame[3], 600) << Describe(r);
            // A rectangle that fits keeps its size.
            if (c.stored.width <= 700 && c.stored.height <= 500) {
                EXPECT_EQ(r.width, c.stored.width);
                EXPECT_EQ(r.height, c.stored.height);
            }
            EXPECT_EQ(desktop.closeReader(w), 0);
        }
    }
}

// Maximised at exit is stored with the rectangle the window had before it
// was maximised; the next start opens maximised, and giving the window back
// restores that rectangle.
TEST_F(WindowPlacement, MaximisedComesBackMaximised)
{
    WriteRegistry(registry_, {{"WindowLeft", 200}, {"WindowTop", 120}, {"WindowWidth", 450}, {"WindowHeight", 600}});
    Desktop desktop;
    std::string error;
    if (!desktop.start("1280x1024x24", true, error)) GTEST_SKIP() << error;

    Window w = desktop.startReader(runtime_, args());
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(WaitFor([&] { return Describe(desktop.geometry(w)) == "450x600+200+120"; })) << Describe(desktop.geometry(w));
    desktop.setMaximized(w, true);
    ASSERT_TRUE(WaitFor([&] { return desktop.maximized(w) && desktop.geometry(w).width > 1200; }));
    ASSERT_EQ(desktop.closeReader(w), 0);
    EXPECT_EQ(StoredValue(registry_, "WindowMaximized"), 1) << FileText(registry_);
    EXPECT_EQ(StoredValue(registry_, "WindowWidth"), 450);
    EXPECT_EQ(StoredValue(registry_, "WindowHeight"), 600);
    EXPECT_EQ(StoredValue(registry_, "WindowLeft"), 200);
    EXPECT_EQ(StoredValue(registry_, "WindowTop"), 120);

    w = desktop.startReader(runtime_, args());
    ASSERT_NE(w, 0u);
    EXPECT_TRUE(WaitFor([&] { return desktop.maximized(w); })) << "the window did not open maximised";
    EXPECT_GT(desktop.geometry(w).width, 1200) << Describe(desktop.geometry(w));
    desktop.setMaximized(w, false);
    EXPECT_TRUE(WaitFor([&] { return Describe(desktop.geometry(w)) == "450x600+200+120"; })) << Describe(desktop.geometry(w));
    EXPECT_EQ(desktop.closeReader(w), 0);
    EXPECT_EQ(StoredValue(registry_, "WindowMaximized"), 0);
}

// A run in full screen keeps the normal rectangle: what is stored at exit
// is the window out of full screen, not the screen it covered.
TEST_F(WindowPlacement, FullScreenKeepsTheNormalRectangle)
{
    WriteRegistry(registry_, {{"WindowLeft", 60}, {"WindowTop", 80}, {"WindowWidth", 360}, {"WindowHeight", 480}}, true);
    Desktop desktop;
    std::string error;
    if (!desktop.start("1024x768x24", true, error)) GTEST_SKIP() << error;
    const Window w = desktop.startReader(runtime_, args());
    ASSERT_NE(w, 0u);
    EXPECT_TRUE(WaitFor([&] { return desktop.geometry(w).width == 1024 && desktop.geometry(w).height == 768; }))
        << Describe(desktop.geometry(w));
    ASSERT_EQ(desktop.closeReader(w), 0);
    EXPECT_EQ(StoredValue(registry_, "WindowLeft"), 60) << FileText(registry_);
    EXPECT_EQ(StoredValue(registry_, "WindowTop"), 80);
    EXPECT_EQ(StoredValue(registry_, "WindowWidth"), 360);
    EXPECT_EQ(StoredValue(registry_, "WindowHeight"), 480);
}

// --size wins over the stored size (the stored place is still used), and
// over a stored maximised state.
TEST_F(WindowPlacement, SizeOnTheCommandLineWins)
{
    WriteRegistry(registry_,
                  {{"WindowLeft", 100}, {"WindowTop", 90}, {"WindowWidth", 500}, {"WindowHeight", 700}, {"WindowMaximized", 1}});
    Desktop desktop;
    std::string error;
    if (!desktop.start("1024x768x24", true, error)) GTEST_SKIP() << error;
    const Window w = desktop.startReader(runtime_, args({"--size", "300x200"}));
    ASSERT_NE(w, 0u);
    EXPECT_TRUE(WaitFor([&] { return Describe(desktop.geometry(w)) == "300x200+100+90"; })) << Describe(desktop.geometry(w));
    EXPECT_FALSE(desktop.maximized(w));
    EXPECT_EQ(desktop.closeReader(w), 0);
}

// The window's icon is the book icon in the five sizes a desktop draws
// window icons at: each picture whole, with transparent corners and an
// opaque middle, as the picture the installed icons come from has.
TEST_F(WindowPlacement, TheWindowIconHoldsTheBookIconInFiveSizes)
{
    WriteRegistry(registry_, {});
    Desktop desktop;
    std::string error;
    if (!desktop.start("1024x768x24", false, error)) GTEST_SKIP() << error;
    const Window w = desktop.startReader(runtime_, args());
    ASSERT_NE(w, 0u);
    const std::vector<long> icon = desktop.cardinals(w, "_NET_WM_ICON", XA_CARDINAL);
    std::vector<int> sizes;
    for (size_t at = 0; at + 2 <= icon.size();) {
        const long width = icon[at], height = icon[at + 1];
        ASSERT_EQ(width, height);
        ASSERT_LE(at + 2 + static_cast<size_t>(width * height), icon.size()) << "a picture is cut short";
        auto alpha = [&](long x, long y) { return (static_cast<unsigned long>(icon[at + 2 + y * width + x]) >> 24) & 0xFF; };
        EXPECT_EQ(alpha(0, 0), 0u) << width << " px: the corner is transparent";
        EXPECT_EQ(alpha(width / 2, height / 2), 255u) << width << " px: the middle is opaque";
        sizes.push_back(static_cast<int>(width));
        at += 2 + static_cast<size_t>(width * height);
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 64, 128}));
    EXPECT_EQ(desktop.closeReader(w), 0);
}

// Runs xrdb on the display with the given resources; false when it cannot.
bool MergeResources(const std::string& display, const std::string& file)
{
    const pid_t pid = tavrel::test::SpawnChild([&] {
        setenv("DISPLAY", display.c_str(), 1);
        execlp("xrdb", "xrdb", "-merge", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    });
    if (pid < 0) return false;
    int status = -1;
    WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; });
    tavrel::test::ForgetChild(pid);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The desktop's Xft.dpi of 192 makes a started reader draw at 2: a size
// given on the command line is in the reader's logical pixels, the window
// twice as large; the geometry the user gives it is stored as the desktop's
// pixels and comes back at the next start, the reader then being half as
// large in logical pixels. --scale wins over the resource.
TEST_F(WindowPlacement, XftDpiScalesTheWindowAndTheStoredGeometryIsInDesktopPixels)
{
    WriteRegistry(registry_, {});
    Desktop desktop;
    std::string error;
    if (!desktop.start("1920x1080x24", true, error)) GTEST_SKIP() << error;
    const std::string resources = (dir_ / "resources").string();
    std::ofstream(resources) << "Xft.dpi:\t192\n";
    if (!MergeResources(desktop.name(), resources)) GTEST_SKIP() << "xrdb is not installed";
    const std::string log = (dir_ / "reader.log").string();

    Window w = desktop.startReader(runtime_, args({"--size", "300x400", "--log", log}));
    ASSERT_NE(w, 0u) << "the reader's window did not appear";
    EXPECT_EQ(desktop.geometry(w).width, 600) << Describe(desktop.geometry(w));
    EXPECT_EQ(desktop.geometry(w).height, 800);
    EXPECT_NE(FileText(log).find("scale 2 from Xft.dpi: screen 300x400 device 600x800"), std::string::npos) << FileText(log);
    ASSERT_EQ(desktop.closeReader(w), 0);

    // Without --size: the window where it was, sized as the user left it.
    WriteRegistry(registry_, {{"WindowLeft", 100}, {"WindowTop", 150}, {"WindowWidth", 500}, {"WindowHeight", 700}});
    w = desktop.startReader(runtime_, args({"--log", log}));
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(WaitFor([&] { return Describe(desktop.geometry(w)) == "500x700+100+150"; })) << Describe(desktop.geometry(w));
    EXPECT_NE(FileText(log).find("scale 2 from Xft.dpi"), std::string::npos) << FileText(log);
    XMoveResizeWindow(desktop.display(), w, 120, 90, 801, 601);
    XFlush(desktop.display());
    ASSERT_TRUE(WaitFor([&] { return Describe(desktop.geometry(w)) == "801x601+120+90"; })) << Describe(desktop.geometry(w));
    ASSERT_EQ(desktop.closeReader(w), 0);
    EXPECT_EQ(StoredValue(registry_, "WindowLeft"), 120) << FileText(registry_);
    EXPECT_EQ(StoredValue(registry_, "WindowTop"), 90);
    EXPECT_EQ(StoredValue(registry_, "WindowWidth"), 801);
    EXPECT_EQ(StoredValue(registry_, "WindowHeight"), 601);

    w = desktop.startReader(runtime_, args({"--scale", "1.5", "--size", "300x400", "--log", log}));
    ASSERT_NE(w, 0u);
    EXPECT_EQ(desktop.geometry(w).width, 450) << Describe(desktop.geometry(w));
    EXPECT_EQ(desktop.geometry(w).height, 600);
    EXPECT_NE(FileText(log).find("scale 1.5 from --scale: screen 300x400 device 450x600"), std::string::npos) << FileText(log);
    EXPECT_EQ(desktop.closeReader(w), 0);
}

// The desktop picking another scale while the reader runs (its settings
// daemon writes a new Xft.dpi into the root's resources): the reader draws
// everything again at the new scale in the same window, its logical screen
// now the window's size over the scale; back at 96 dpi it is at 1 again.
TEST_F(WindowPlacement, ANewXftDpiDrawsTheRunningReaderAgainAtItsScale)
{
    WriteRegistry(registry_, {});
    Desktop desktop;
    std::string error;
    if (!desktop.start("1024x768x24", false, error)) GTEST_SKIP() << error;
    const std::string log = (dir_ / "reader.log").string();
    Window w = desktop.startReader(runtime_, args({"--size", "400x300", "--log", log}));
    ASSERT_NE(w, 0u) << "the reader's window did not appear";
    // A pixel at the right of the command bar at scale 2 (52 pixels tall),
    // inside the top pane at scale 1 (26 pixels).
    auto barAt40 = [&] {
        tavrel::test::XErrorGuard guard(desktop.display());
        XImage* image = XGetImage(desktop.display(), w, 390, 40, 1, 1, AllPlanes, ZPixmap);
        if (!image) return false;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return (pixel & 0xFFFFFF) == 0xE8E8E8;
    };
    ASSERT_TRUE(WaitFor([&] { return FileText(log).find("lesson") != std::string::npos || !barAt40(); }));
    EXPECT_FALSE(barAt40());

    const std::string resources = (dir_ / "resources").string();
    std::ofstream(resources) << "Xft.dpi:\t192\n";
    if (!MergeResources(desktop.name(), resources)) GTEST_SKIP() << "xrdb is not installed";
    EXPECT_TRUE(WaitFor([&] {
        return FileText(log).find("scale 2 from Xft.dpi: screen 200x150 device 400x300") != std::string::npos;
    })) << FileText(log);
    EXPECT_TRUE(WaitFor(barAt40)) << "the command bar is drawn twice as tall";
    EXPECT_EQ(Describe(desktop.geometry(w)).substr(0, 7), "400x300") << "the window keeps its size";

    std::ofstream(resources) << "Xft.dpi:\t96\n";
    ASSERT_TRUE(MergeResources(desktop.name(), resources));
    EXPECT_TRUE(WaitFor([&] {
        return FileText(log).find("scale 1 from Xft.dpi: screen 400x300 device 400x300") != std::string::npos;
    })) << FileText(log);
    EXPECT_TRUE(WaitFor([&] { return !barAt40(); }));
    EXPECT_EQ(desktop.closeReader(w), 0);
}

// However full screen began (at the start, with the place stored, or with
// F11 later) and with a window manager or without one, Escape gives the
// window back its size and its place, and they are what is stored; so does
// the window manager ending full screen on its own (as a pager may).
TEST_F(WindowPlacement, FullScreenEndsWhereTheWindowWasHoweverItBegan)
{
    const Rect stored{100, 150, 700, 600};
    const struct {
        const char* what;
        bool startsInFullScreen;
        bool managerEnds;
    } cases[] = {
        {"started in full screen", true, false},
        {"F11 after the start", false, false},
        {"started in full screen, ended by the window manager", true, true},
    };
    for (const bool managed : {true, false}) {
        Desktop desktop;
        std::string error;
        if (!desktop.start("1280x1024x24", managed, error)) GTEST_SKIP() << error;
        for (const auto& c : cases) {
            if (c.managerEnds && !managed) continue;
            SCOPED_TRACE(std::string(c.what) + (managed ? ", with openbox" : ", without a window manager"));
            WriteRegistry(registry_,
                          {{"WindowLeft", stored.x},
                           {"WindowTop", stored.y},
                           {"WindowWidth", stored.width},
                           {"WindowHeight", stored.height}},
                          c.startsInFullScreen);
            const Window w = desktop.startReader(runtime_, args());
            ASSERT_NE(w, 0u);
            if (!c.startsInFullScreen) {
                ASSERT_TRUE(WaitFor([&] { return Describe(desktop.geometry(w)) == Describe(stored); }))
                    << Describe(desktop.geometry(w));
                ASSERT_TRUE(desktop.press(w, managed, "F11"));
            }
            ASSERT_TRUE(WaitFor([&] { return desktop.coversScreen(w); })) << Describe(desktop.geometry(w));
            if (c.managerEnds) {
                desktop.setFullScreen(w, false);
            } else {
                ASSERT_TRUE(desktop.press(w, managed, "Escape"));
            }
            EXPECT_TRUE(WaitFor([&] { return Describe(desktop.geometry(w)) == Describe(stored); }))
                << Describe(desktop.geometry(w));
            ASSERT_EQ(desktop.closeReader(w), 0);
            if (!c.managerEnds) {
                EXPECT_EQ(StoredValue(registry_, "FullScreen"), 0) << FileText(registry_);
            }
            EXPECT_EQ(StoredValue(registry_, "WindowLeft"), stored.x) << FileText(registry_);
            EXPECT_EQ(StoredValue(registry_, "WindowTop"), stored.y);
            EXPECT_EQ(StoredValue(registry_, "WindowWidth"), stored.width);
            EXPECT_EQ(StoredValue(registry_, "WindowHeight"), stored.height);
            EXPECT_EQ(StoredValue(registry_, "WindowMaximized"), 0);
        }
    }
}

// Maximised, then full screen, then Ctrl+Q: the window is stored maximised
// over its normal rectangle; the next start opens in full screen and
// Escape gives back the maximised window, and un-maximising it the normal
// rectangle.
TEST_F(WindowPlacement, MaximisedBeforeFullScreenStaysMaximised)
{
    WriteRegistry(registry_, {{"WindowLeft", 200}, {"WindowTop", 120}, {"WindowWidth", 450}, {"WindowHeight", 600}});
    Desktop desktop;
    std::string error;
    if (!desktop.start("1280x1024x24", true, error)) GTEST_SKIP() << error;

    Window w = desktop.startReader(runtime_, args());
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(WaitFor([&] { return Describe(desktop.geometry(w)) == "450x600+200+120"; })) << Describe(desktop.geometry(w));
    desktop.setMaximized(w, true);
    ASSERT_TRUE(WaitFor([&] { return desktop.maximized(w) && desktop.geometry(w).width > 1200; }));
    ASSERT_TRUE(desktop.press(w, true, "F11"));
    ASSERT_TRUE(WaitFor([&] { return desktop.coversScreen(w); })) << Describe(desktop.geometry(w));
    ASSERT_EQ(desktop.closeReader(w), 0);
    EXPECT_EQ(StoredValue(registry_, "FullScreen"), 1) << FileText(registry_);
    EXPECT_EQ(StoredValue(registry_, "WindowMaximized"), 1);
    EXPECT_EQ(StoredValue(registry_, "WindowLeft"), 200);
    EXPECT_EQ(StoredValue(registry_, "WindowTop"), 120);
    EXPECT_EQ(StoredValue(registry_, "WindowWidth"), 450);
    EXPECT_EQ(StoredValue(registry_, "WindowHeight"), 600);

    w = desktop.startReader(runtime_, args());
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(WaitFor([&] { return desktop.coversScreen(w); })) << Describe(desktop.geometry(w));
    ASSERT_TRUE(desktop.press(w, true, "Escape"));
    EXPECT_TRUE(WaitFor([&] { return desktop.maximized(w) && !desktop.coversScreen(w) && desktop.geometry(w).width > 1200; }))
        << Describe(desktop.geometry(w));
    desktop.setMaximized(w, false);
    EXPECT_TRUE(WaitFor([&] { return Describe(desktop.geometry(w)) == "450x600+200+120"; })) << Describe(desktop.geometry(w));
    EXPECT_EQ(desktop.closeReader(w), 0);
}

// A panel along the foot of the screen, as a desktop has one: a dock window
// that reserves its height (_NET_WM_STRUT_PARTIAL), which the window manager
// takes out of the work area.
Window MapPanel(Display* display, int screenWidth, int screenHeight, int height)
{
    const Window panel =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, screenHeight - height, screenWidth, height, 0, 0, 0x404040);
    const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dock), 1);
    // Left, right, top, bottom, then each side's start and end.
    const long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, screenWidth - 1};
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 12);
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 4);
    XMapWindow(display, panel);
    XFlush(display);
    return panel;
}

// A size stored where the desktop had no panel (a tiling desktop's whole
// screen) comes back on a desktop with one within its work area, frame and
// all.
TEST_F(WindowPlacement, AStoredSizeComesBackClearOfThePanel)
{
    WriteRegistry(registry_, {{"WindowLeft", 2}, {"WindowTop", 25}, {"WindowWidth", 1916}, {"WindowHeight", 1053}});
    Desktop desktop;
    std::string error;
    if (!desktop.start("1920x1080x24", true, error)) GTEST_SKIP() << error;
    constexpr int PanelHeight = 40;
    MapPanel(desktop.display(), 1920, 1080, PanelHeight);
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<long> area = desktop.cardinals(desktop.root(), "_NET_WORKAREA", XA_CARDINAL);
        return area.size() >= 4 && area[3] == 1080 - PanelHeight;
    })) << "openbox took no room for the panel";

    const Window w = desktop.startReader(runtime_, args());
    ASSERT_NE(w, 0u);
    Rect r;
    std::vector<long> frame;
    auto clear = [&] {
        r = desktop.geometry(w);
        frame = desktop.cardinals(w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        if (frame.size() != 4) return false;
        return frame[2] > 0 && r.y - frame[2] >= 0 && r.y + r.height + frame[3] <= 1080 - PanelHeight && r.x - frame[0] >= 0 &&
               r.x + r.width + frame[1] <= 1920;
    };
    EXPECT_TRUE(WaitFor(clear)) << Describe(r) << " in a frame reaching " << (frame.size() == 4 ? frame[3] : 0)
                                << " below it, over a panel from y " << 1080 - PanelHeight;
    EXPECT_EQ(desktop.closeReader(w), 0);
}

// A stored sliver (1 x 1, as a window squeezed to nothing leaves) comes back
// readable, with a window manager and without one: the window announces a
// readable minimum size, opens at least that large and is stored so; the
// window manager then makes it no smaller.
TEST_F(WindowPlacement, AStoredSliverComesBackReadableAndTheMinimumHolds)
{
    // The handheld's width, which the command bar fills, and the bar with a
    // few rows in each pane.
    constexpr int ReadableWidth = 240;
    constexpr int ReadableHeight = 200;
    for (const bool managed : {true, false}) {
        SCOPED_TRACE(managed ? "with openbox" : "without a window manager");
        Desktop desktop;
        std::string error;
        if (!desktop.start("1024x768x24", managed, error)) GTEST_SKIP() << error;
        WriteRegistry(registry_, {{"WindowLeft", 100}, {"WindowTop", 100}, {"WindowWidth", 1}, {"WindowHeight", 1}});
        const Window w = desktop.startReader(runtime_, args());
        ASSERT_NE(w, 0u);
        const XSizeHints hints = desktop.normalHints(w);
        ASSERT_TRUE(hints.flags & PMinSize);
        EXPECT_GE(hints.min_width, ReadableWidth);
        EXPECT_GE(hints.min_height, ReadableHeight);
        EXPECT_TRUE(WaitFor([&] {
            const Rect r = desktop.geometry(w);
            return r.width >= hints.min_width && r.height >= hints.min_height;
        })) << Describe(desktop.geometry(w));
        if (managed) {
            // Another client asks for a window 1 pixel wide: the manager
            // gives it the minimum width and the height asked for.
            XResizeWindow(desktop.display(), w, 1, 300);
            XFlush(desktop.display());
            EXPECT_TRUE(WaitFor([&] { return desktop.geometry(w).height == 300; })) << Describe(desktop.geometry(w));
            EXPECT_EQ(desktop.geometry(w).width, hints.min_width);
        }
        const Rect shown = desktop.geometry(w);
        ASSERT_EQ(desktop.closeReader(w), 0);
        EXPECT_EQ(StoredValue(registry_, "WindowWidth"), shown.width) << FileText(registry_);
        EXPECT_EQ(StoredValue(registry_, "WindowHeight"), shown.height);
    }
}

}  // namespace
