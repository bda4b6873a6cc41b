// Tests of the X11 screen against a private Xvfb server that each test starts
// for itself. A second connection to the server ("the peer") plays the part
// of the user and the window manager: it reads the window's properties and
// pixels and sends it events with XSendEvent. Every wait is bounded.
#include <gtest/gtest.h>

#include "backend/keysyms.h"
#include "backend/x11/x11_screen.h"
#include "program_for_tests.h"
#include "support/window_manager.h"
#include "support/xvfb_server.h"
#include "xsettings_property.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform::backend {
namespace {

using tavrel::test::FindXvfb;
using tavrel::test::XvfbServer;

using namespace std::chrono_literals;

std::string Format(const char* format, auto... args)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

std::string Down(int x, int y) { return Format("down %d,%d", x, y); }
std::string Move(int x, int y) { return Format("move %d,%d", x, y); }
std::string Up(int x, int y) { return Format("up %d,%d", x, y); }
std::string Key(unsigned vk, bool down) { return Format("key 0x%02X %s", vk, down ? "down" : "up"); }
std::string Char(char32_t ch) { return Format("char U+%04X", static_cast<unsigned>(ch)); }
std::string Wheel(int x, int y, int delta) { return Format("wheel %d,%d %d", x, y, delta); }
std::string Resized(int w, int h) { return Format("resized %dx%d", w, h); }
const std::string kClose = "close";

class RecordingSink : public EventSink {
public:
    std::vector<std::string> events;

    bool has(const std::string& event) const
    {
        for (const auto& e : events) {
            if (e == event) return true;
        }
        return false;
    }

    void penDown(int x, int y) override { events.push_back(Down(x, y)); }
    void penMove(int x, int y) override { events.push_back(Move(x, y)); }
    void penUp(int x, int y) override { events.push_back(Up(x, y)); }
    // With allButtons the other buttons and the press times are recorded too.
    bool allButtons = false;
    void buttonDown(MouseButton b, int x, int y) override
    {
        if (b == MouseButton::Left || !allButtons) return EventSink::buttonDown(b, x, y);
        events.push_back(Format("%s down %d,%d", b == MouseButton::Right ? "right" : "middle", x, y));
    }
    void buttonUp(MouseButton b, int x, int y) override
    {
        if (b == MouseButton::Left || !allButtons) return EventSink::buttonUp(b, x, y);
        events.push_back(Format("%s up %d,%d", b == MouseButton::Right ? "right" : "middle", x, y));
    }
    void pressTime(uint32_t ms) override
    {
        if (allButtons) events.push_back(Format("time %u", static_cast<unsigned>(ms)));
    }
    void key(unsigned vk, bool down) override { events.push_back(Key(vk, down)); }
    void character(char32_t ch) override { events.push_back(Char(ch)); }
    void wheel(int x, int y, int delta) override { events.push_back(Wheel(x, y, delta)); }
    void resized(int w, int h) override { events.push_back(Resized(w, h)); }
    void closeRequested() override { events.push_back(kClose); }
};

// Sets or clears $DISPLAY and puts the old value back at the end of scope.
class DisplayVariable {
public:
    explicit DisplayVariable(const char* value)
    {
        if (const char* old = std::getenv("DISPLAY")) saved_ = old;
        if (value) {
            setenv("DISPLAY", value, 1);
        } else {
            unsetenv("DISPLAY");
        }
    }
    ~DisplayVariable()
    {
        if (saved_) {
            setenv("DISPLAY", saved_->c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
    }

private:
    std::optional<std::string> saved_;
};

TEST(X11ScreenOpen, FailsWithAMessageWhenThereIsNoDisplay)
{
    struct Case {
        const char* display;
        const char* mentioned;
    };
    const Case cases[] = {
        {nullptr, "DISPLAY"}, {":599", ":599"},  // no server on that number
    };
    for (const Case& c : cases) {
        DisplayVariable variable(c.display);
        std::string error;
        std::unique_ptr<Screen> screen = CreateX11Screen(ScreenOptions{}, error);
        EXPECT_EQ(screen, nullptr) << (c.display ? c.display : "unset");
        EXPECT_NE(error.find(c.mentioned), std::string::npos) << error;
    }
}

// The keysym and key-position tables are what the screen falls back on
// without an input method or with a layout of another script, which the
// server-based tests below do not all reach.
TEST(X11Keys, KeysymsWithoutAnInputMethodGiveTheirCharacters)
{
    struct Case {
        KeySym keysym;
        char32_t expected;
    };
    const Case cases[] = {
        {XK_a, U'a'},
        {XK_asciitilde, U'~'},
        {XK_eacute, 0x00E9},
        {XK_hebrew_aleph, 0x05D0},
        {XK_hebrew_shin, 0x05E9},
        {XK_hebrew_taw, 0x05EA},
        {XK_NewSheqelSign, 0x20AA},  // a keysym that carries its code point
        {XK_KP_5, U'5'},
        {XK_KP_Decimal, U'.'},
        {XK_Return, U'\r'},
        {XK_ISO_Left_Tab, U'\t'},
        {XK_Left, 0},
        {XK_Shift_L, 0},
        {XK_hebrew_taw + 1, 0},  // just past the Hebrew letters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<unsigned>(KeysymToUnicode(c.keysym)), static_cast<unsigned>(c.expected)) << std::hex << c.keysym;
    }
}

TEST(X11Keys, KeyPositionsGiveTheLetterAndDigitCodes)
{
    struct Case {
        unsigned keycode;
        unsigned expected;
    };
    const Case cases[] = {
        {10, '1'}, {18, '9'}, {19, '0'}, {24, 'Q'},  {33, 'P'}, {38, 'A'},
        {46, 'L'}, {52, 'Z'}, {58, 'M'}, {61, 0xBF}, {9, 0},    {36, 0},  // Escape and Return: none
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyFromKeycode(c.keycode), c.expected) << c.keycode;
    }
}

class X11ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = FindXvfb();
        if (path.empty()) GTEST_SKIP() << "Xvfb is not installed";
        std::string error;
        ASSERT_TRUE(server_.start(path, error)) << error;
        display_.emplace(server_.name().c_str());
        peer_ = XOpenDisplay(server_.name().c_str());
        ASSERT_NE(peer_, nullptr);
    }

    void TearDown() override
    {
        screen_.reset();
        manager_.stop();
        if (peer_) XCloseDisplay(peer_);
        peer_ = nullptr;
        server_.stop();
        display_.reset();
    }

    // Creates the screen without pumping it, so the window is not mapped yet.
    void create(ScreenOptions options)
    {
        std::string error;
        screen_ = CreateX11Screen(options, error);
        ASSERT_NE(screen_, nullptr) << error;
        screen_->setSink(&sink_);
        ASSERT_TRUE(waitFor([&] { return (window_ = findWindow()) != 0; }, false)) << "no window appeared";
    }

    // Pumps until the window is mapped and its first Expose painted the
    // white framebuffer; the window background is black until then.
    void show()
    {
        ASSERT_TRUE(waitFor([&] { return viewable() && windowPixel(0, 0) == 0xFFFFFFu; })) << "the window was not shown";
        sink_.events.clear();
    }

    void open(ScreenOptions options)
    {
        ASSERT_NO_FATAL_FAILURE(create(options));
        ASSERT_NO_FATAL_FAILURE(show());
    }

    // Pumps the screen until the condition holds, for five seconds at most.
    template <class Condition> bool waitFor(Condition condition, bool pump = true)
    {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        for (;;) {
            if (screen_ && pump) screen_->pump(false);
            if (condition()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(2ms);
        }
    }

    Window findWindow()
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(peer_, DefaultRootWindow(peer_), &root, &parent, &children, &count)) return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            XClassHint hint{};
            if (XGetClassHint(peer_, children[i], &hint)) {
                // The screen's own window, not one of a window manager's.
                if (cardinalProperty(children[i], "_NET_WM_PID") == getpid()) found = children[i];
                XFree(hint.res_name);
                XFree(hint.res_class);
            }
        }
        if (children) XFree(children);
        return found;
    }

    long cardinalProperty(Window w, const char* name)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        long result = -1;
        if (XGetWindowProperty(peer_, w, atom(name), 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
                Success &&
            data && type == XA_CARDINAL && format == 32 && count == 1)
            result = *reinterpret_cast<long*>(data);
        if (data) XFree(data);
        return result;
    }

    XWindowAttributes attributes()
    {
        XWindowAttributes result{};
        XGetWindowAttributes(peer_, window_, &result);
        return result;
    }

    bool viewable() { return attributes().map_state == IsViewable; }

    uint32_t windowPixel(int x, int y)
    {
        XImage* image = XGetImage(peer_, window_, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0xDEADBEEFu;
        const auto value = static_cast<uint32_t>(XGetPixel(image, 0, 0));
        XDestroyImage(image);
        return value;
    }

    Atom atom(const char* name) { return XInternAtom(peer_, name, False); }

    std::string utf8Property(const char* name)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::string result = "<missing>";
        if (XGetWindowProperty(peer_, window_, atom(name), 0, 1024, False, atom("UTF8_STRING"), &type, &format, &count, &after,
                               &data) == Success &&
            type == atom("UTF8_STRING") && format == 8) {
            result.assign(reinterpret_cast<char*>(data), count);
        }
        if (data) XFree(data);
        return result;
    }

    // WM_NAME in whatever type it was stored, as UTF-8.
    std::string wmName()
    {
        XTextProperty property{};
        std::string result = "<missing>";
        if (!XGetWMName(peer_, window_, &property)) return result;
        char** list = nullptr;
        int count = 0;
        if (Xutf8TextPropertyToTextList(peer_, &property, &list, &count) >= Success && count > 0) result = list[0];
        if (list) XFreeStringList(list);
        XFree(property.value);
        return result;
    }

    void sendClientMessage(Display* from, Atom type, long first)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window_;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = first;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(from, window_, False, NoEventMask, &event);
        XFlush(from);
    }

    void sendDeleteWindow(Display* from)
    {
        sendClientMessage(from, XInternAtom(from, "WM_PROTOCOLS", False),
                          static_cast<long>(XInternAtom(from, "WM_DELETE_WINDOW", False)));
    }

    void sendButton(int type, unsigned button, int x, int y, unsigned state = 0, Time time = CurrentTime)
    {
        XEvent event{};
        event.xbutton.time = time;
        event.xbutton.type = type;
        event.xbutton.window = window_;
        event.xbutton.root = DefaultRootWindow(peer_);
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.state = state;
        event.xbutton.button = button;
        event.xbutton.same_screen = True;
        XSendEvent(peer_, window_, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }

    void sendMotion(int x, int y)
    {
        XEvent event{};
        event.xmotion.type = MotionNotify;
        event.xmotion.window = window_;
        event.xmotion.root = DefaultRootWindow(peer_);
        event.xmotion.x = x;
        event.xmotion.y = y;
        event.xmotion.state = Button1Mask;
        event.xmotion.same_screen = True;
        XSendEvent(peer_, window_, False, PointerMotionMask, &event);
    }

    void sendKey(int type, unsigned keycode, unsigned state, Time time)
    {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.window = window_;
        event.xkey.root = DefaultRootWindow(peer_);
        event.xkey.time = time;
        event.xkey.x = 1;
        event.xkey.y = 1;
        event.xkey.state = state;
        event.xkey.keycode = keycode;
        event.xkey.same_screen = True;
        XSendEvent(peer_, window_, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }

    // Presses and releases a key, then pumps until the release arrived.
    std::vector<std::string> typeKey(unsigned keycode, unsigned state)
    {
        sink_.events.clear();
        sendKey(KeyPress, keycode, state, 1000);
        sendKey(KeyRelease, keycode, state, 1100);
        XSync(peer_, False);
        waitFor([&] { return !sink_.events.empty() && sink_.events.back().find(" up") != std::string::npos; });
        return sink_.events;
    }

    // A window of another program, mapped (managed, when a manager runs).
    Window otherWindow()
    {
        const Window other = XCreateSimpleWindow(peer_, DefaultRootWindow(peer_), 10, 10, 200, 100, 0, 0, 0xFFFFFF);
        XMapWindow(peer_, other);
        XSync(peer_, False);
        return other;
    }

    // What a pager does to make a window the active one.
    void activate(Window w)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(peer_, DefaultRootWindow(peer_), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(peer_, False);
    }

    // Whether the window, frame or none, shows over the whole root window.
    bool coversRoot()
    {
        XWindowAttributes root{};
        XGetWindowAttributes(peer_, DefaultRootWindow(peer_), &root);
        const XWindowAttributes a = attributes();
        int x = -1, y = -1;
        Window child = 0;
        XTranslateCoordinates(peer_, window_, DefaultRootWindow(peer_), 0, 0, &x, &y, &child);
        return a.map_state == IsViewable && x == 0 && y == 0 && a.width == root.width && a.height == root.height;
    }

    std::string geometry()
    {
        const XWindowAttributes a = attributes();
        int x = -1, y = -1;
        Window child = 0;
        XTranslateCoordinates(peer_, window_, DefaultRootWindow(peer_), 0, 0, &x, &y, &child);
        return Format("window %dx%d at %d,%d on the root", a.width, a.height, x, y);
    }

    Window inputFocus()
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(peer_, &focus, &revert);
        return focus;
    }

    void startManager()
    {
        std::string error;
        if (!manager_.start(server_.name(), error)) GTEST_SKIP() << error;
    }

    XvfbServer server_;
    tavrel::test::WindowManager manager_;
    std::optional<DisplayVariable> display_;
    Display* peer_ = nullptr;
    std::unique_ptr<Screen> screen_;
    RecordingSink sink_;
    Window window_ = 0;
};

TEST_F(X11ScreenTest, WindowCarriesTitleAndClassAndFollowsSetTitle)
{
    ScreenOptions options;
    options.title = u"Tavrel (Selvandor)";
    ASSERT_NO_FATAL_FAILURE(open(options));

    // Without a size the window opens for reading on the 1024 x 768 screen:
    // upright, two thirds of its height.
    EXPECT_EQ(screen_->width(), 384);
    EXPECT_EQ(screen_->height(), 512);
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(peer_, window_, &name));
    EXPECT_STREQ(name, "Tavrel (Selvandor)");
    XFree(name);
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(peer_, window_, &hint));
    EXPECT_STREQ(hint.res_name, "Tavrel (Selvandor)");
    EXPECT_STREQ(hint.res_class, "Tavrel (Selvandor)");
    XFree(hint.res_name);
    XFree(hint.res_class);
    EXPECT_EQ(utf8Property("_NET_WM_NAME"), "Tavrel (Selvandor)");

    struct Case {
        std::u16string title;
        std::string utf8;
    };
    const Case cases[] = {
        {u"Caf\u00E9", "Caf\xC3\xA9"},                                      // Latin-1 only
        {u"\u05E1\u05E4\u05E8 Tavrel", "\xD7\xA1\xD7\xA4\xD7\xA8 Tavrel"},  // Hebrew
        {u"\U0001F4D6 book", "\xF0\x9F\x93\x96 book"},                      // a surrogate pair
        {std::u16string{u'a', char16_t(0xD800), u'b'}, "a\xEF\xBF\xBD"
                                                       "b"},  // an unpaired surrogate
    };
    for (const Case& c : cases) {
        screen_->setTitle(c.title);
        EXPECT_TRUE(waitFor([&] { return utf8Property("_NET_WM_NAME") == c.utf8; }))
            << "_NET_WM_NAME is " << utf8Property("_NET_WM_NAME") << ", wanted " << c.utf8;
        EXPECT_EQ(wmName(), c.utf8);
    }
}

TEST_F(X11ScreenTest, DeleteWindowAsksTheProgramAndLeavesTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(open(ScreenOptions{}));

    // Another protocol message must not be taken for a close request.
    sendClientMessage(peer_, atom("WM_PROTOCOLS"), static_cast<long>(atom("WM_TAKE_FOCUS")));
    sendDeleteWindow(peer_);
    ASSERT_TRUE(waitFor([&] { return sink_.has(kClose); }));
    EXPECT_EQ(sink_.events, std::vector<std::string>{kClose});
    EXPECT_TRUE(viewable());
}

TEST_F(X11ScreenTest, PresentDrawsEachPixelZoomTimesZoom)
{
    ScreenOptions options;
    options.width = 40;
    options.height = 30;
    options.zoom = 3;
    ASSERT_NO_FATAL_FAILURE(open(options));
    EXPECT_EQ(attributes().width, 120);
    EXPECT_EQ(attributes().height, 90);

    screen_->pixels()[7 * 40 + 5] = 0x123456;
    screen_->pixels()[7 * 40 + 6] = 0x00FF00;
    screen_->present(4, 6, 3, 3);
    ASSERT_TRUE(waitFor([&] { return windowPixel(15, 21) == 0x123456u; }));
    for (int dy = 0; dy < 3; ++dy) {
        for (int dx = 0; dx < 3; ++dx) {
            EXPECT_EQ(windowPixel(15 + dx, 21 + dy), 0x123456u) << dx << "," << dy;
            EXPECT_EQ(windowPixel(18 + dx, 21 + dy), 0x00FF00u) << dx << "," << dy;
        }
    }
    EXPECT_EQ(windowPixel(14, 21), 0xFFFFFFu);
    EXPECT_EQ(windowPixel(15, 24), 0xFFFFFFu);
    EXPECT_EQ(windowPixel(15, 20), 0xFFFFFFu);

    // A rectangle reaching past the framebuffer is cut to it; the last pixel
    // lands in the window's bottom-right corner.
    screen_->pixels()[29 * 40 + 39] = 0xABCDEF;
    screen_->present(-10, -10, 1000, 1000);
    EXPECT_TRUE(waitFor([&] { return windowPixel(119, 89) == 0xABCDEFu; }));
    EXPECT_EQ(windowPixel(117, 87), 0xABCDEFu);
    EXPECT_EQ(windowPixel(116, 87), 0xFFFFFFu);
}

// Sets or clears an environment variable for the scope.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvironmentVariable()
    {
        if (saved_) setenv(name_, saved_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// Whether the address lies in a System V shared-memory segment of this
// process (its mapping is named /SYSV... in /proc/self/maps).
bool InSharedMemory(const void* address)
{
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long start = 0, end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &start, &end) != 2) continue;
        if (at >= start && at < end) return line.find("/SYSV") != std::string::npos;
    }
    return false;
}

uint32_t Pattern(int x, int y, uint32_t seed)
{
    return (static_cast<uint32_t>(x) * 7919u + static_cast<uint32_t>(y) * 104729u + seed) & 0xFFFFFFu;
}

// Present sends the parts it is given and nothing else, from memory shared
// with the server or, refused that, with XPutImage; either way the window
// ends up equal to the framebuffer everywhere, before and after a resize.
// The window is large enough that a whole one goes to XPutImage in bands.
TEST_F(X11ScreenTest, PresentSendsOnlyThePartsGivenAndTheWindowEqualsTheFramebuffer)
{
    int damageEvent = 0, damageError = 0;
    ASSERT_TRUE(XDamageQueryExtension(peer_, &damageEvent, &damageError));
    struct Case {
        const char* noShm;
        bool shared;
    };
    const Case cases[] = {{nullptr, true}, {"1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shared ? "shared memory" : "TAVREL_NO_SHM=1");  // the reader's prefix (program_for_tests.h)
        EnvironmentVariable variable("TAVREL_NO_SHM", c.noShm);
        screen_.reset();
        ScreenOptions options;
        options.width = 640;
        options.height = 480;
        ASSERT_NO_FATAL_FAILURE(open(options));
        EXPECT_EQ(InSharedMemory(screen_->pixels()), c.shared);

        // The whole window equals the framebuffer once the last pixel is there.
        auto fill = [&](uint32_t seed) {
            for (int y = 0; y < screen_->deviceHeight(); ++y)
                for (int x = 0; x < screen_->deviceWidth(); ++x)
                    screen_->pixels()[y * screen_->deviceWidth() + x] = Pattern(x, y, seed);
        };
        auto mismatches = [&] {
            const int w = screen_->deviceWidth(), h = screen_->deviceHeight();
            XImage* image =
                XGetImage(peer_, window_, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
            if (!image) return -1;
            int wrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) wrong += XGetPixel(image, x, y) != screen_->pixels()[y * w + x];
            XDestroyImage(image);
            return wrong;
        };
        fill(1);
        screen_->present(0, 0, 640, 480);
        ASSERT_TRUE(waitFor([&] { return windowPixel(639, 479) == Pattern(639, 479, 1); }));
        EXPECT_EQ(mismatches(), 0);

        // Two small parts far apart: the server draws those two, not the
        // box around them.
        const Damage damage = XDamageCreate(peer_, window_, XDamageReportRawRectangles);
        XSync(peer_, False);
        // The server reports the whole window at once when the watch starts.
        while (XPending(peer_)) {
            XEvent event;
            XNextEvent(peer_, &event);
        }
        const std::vector<ScreenRect> parts{{5, 6, 10, 4}, {600, 440, 30, 20}};
        for (const ScreenRect& r : parts)
            for (int y = r.y; y < r.y + r.height; ++y)
                for (int x = r.x; x < r.x + r.width; ++x) screen_->pixels()[y * 640 + x] = Pattern(x, y, 2);
        screen_->present(parts);
        std::vector<std::string> drawn;
        auto takeDamage = [&] {
            while (XPending(peer_)) {
                XEvent event;
                XNextEvent(peer_, &event);
                if (event.type != damageEvent + XDamageNotify) continue;
                const auto& area = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
                drawn.push_back(Format("%d,%d %dx%d", area.x, area.y, area.width, area.height));
            }
            return drawn.size() >= parts.size();
        };
        ASSERT_TRUE(waitFor(takeDamage));
        // Anything more would have come with the same flush.
        XSync(peer_, False);
        std::this_thread::sleep_for(50ms);
        takeDamage();
        EXPECT_EQ(drawn, (std::vector<std::string>{"5,6 10x4", "600,440 30x20"}));
        EXPECT_EQ(mismatches(), 0);
        XDamageDestroy(peer_, damage);

        // A new size: a new framebuffer (shared again when it was), drawn
        // whole and in part.
        XResizeWindow(peer_, window_, 700, 520);
        XSync(peer_, False);
        ASSERT_TRUE(waitFor([&] { return sink_.has(Resized(700, 520)); }));
        EXPECT_EQ(InSharedMemory(screen_->pixels()), c.shared);
        fill(3);
        screen_->present(0, 0, 700, 520);
        ASSERT_TRUE(waitFor([&] { return windowPixel(699, 519) == Pattern(699, 519, 3); }));
        EXPECT_EQ(mismatches(), 0);
        screen_->pixels()[100 * 700 + 650] = 0x123456;
        screen_->present(650, 100, 1, 1);
        ASSERT_TRUE(waitFor([&] { return windowPixel(650, 100) == 0x123456u; }));
        EXPECT_EQ(mismatches(), 0);
    }
}

TEST_F(X11ScreenTest, ExposedAreaIsDrawnAgainFromTheFramebuffer)
{
    ScreenOptions options;
    options.width = 50;
    options.height = 50;
    options.zoom = 2;
    ASSERT_NO_FATAL_FAILURE(open(options));
    screen_->pixels()[10 * 50 + 10] = 0x804020;
    screen_->present(0, 0, 50, 50);
    ASSERT_TRUE(waitFor([&] { return windowPixel(21, 21) == 0x804020u; }));

    // Clearing with exposures paints the black background and sends Expose.
    XClearArea(peer_, window_, 0, 0, 0, 0, True);
    XSync(peer_, False);
    ASSERT_EQ(windowPixel(21, 21), 0u);
    EXPECT_TRUE(waitFor([&] { return windowPixel(21, 21) == 0x804020u && windowPixel(99, 99) == 0xFFFFFFu; }));
}

TEST_F(X11ScreenTest, PointerBecomesPenAndWheelInFramebufferCoordinates)
{
    ScreenOptions options;
    options.width = 100;
    options.height = 80;
    options.zoom = 2;
    ASSERT_NO_FATAL_FAILURE(open(options));

    sendMotion(7, 7);  // motion with the pen up is reported too (hover)
    sendButton(ButtonPress, Button1, 21, 41);
    sendMotion(41, 61);
    sendButton(ButtonRelease, Button1, -6, 1000, Button1Mask);  // outside: kept inside the screen
    sendButton(ButtonRelease, Button1, 30, 30);                 // a release without a press
    sendButton(ButtonPress, Button3, 30, 30);
    sendButton(ButtonPress, Button4, 4, 6);
    sendButton(ButtonRelease, Button4, 4, 6);
    sendButton(ButtonPress, Button5, 4, 6);
    sendButton(ButtonRelease, Button5, 4, 6);
    sendButton(ButtonPress, Button1, 199, 159);
    XSync(peer_, False);

    const std::vector<std::string> expected{
        Move(3, 3), Down(10, 20), Move(20, 30), Up(0, 79), Wheel(2, 3, 120), Wheel(2, 3, -120), Down(99, 79),
    };
    waitFor([&] { return sink_.events.size() >= expected.size(); });
    EXPECT_EQ(sink_.events, expected);
}

TEST_F(X11ScreenTest, RightAndMiddleButtonsComeWithTheServersTimeOfThePress)
{
    ScreenOptions options;
    options.width = 100;
    options.height = 80;
    options.zoom = 2;
    ASSERT_NO_FATAL_FAILURE(open(options));
    sink_.allButtons = true;

    sendButton(ButtonPress, Button3, 20, 40, 0, 1000);
    sendButton(ButtonRelease, Button3, 300, -5, Button3Mask, 1100);  // outside: kept inside the screen
    sendButton(ButtonRelease, Button2, 30, 30);                      // a release without a press
    sendButton(ButtonPress, Button2, 10, 10, 0, 1200);
    sendButton(ButtonRelease, Button2, 10, 10, Button2Mask, 1250);
    sendButton(ButtonPress, Button1, 4, 6, 0, 1300);
    sendButton(ButtonRelease, Button1, 4, 6, Button1Mask, 1350);
    XSync(peer_, False);

    const std::vector<std::string> expected{
        "time 1000",     "right down 10,20", "right up 99,0", "time 1200", "middle down 5,5",
        "middle up 5,5", "time 1300",        Down(2, 3),      Up(2, 3),
    };
    waitFor([&] { return sink_.events.size() >= expected.size(); });
    EXPECT_EQ(sink_.events, expected);
}

TEST_F(X11ScreenTest, KeysGiveVirtualKeysThenCharacters)
{
    ASSERT_NO_FATAL_FAILURE(open(ScreenOptions{}));
    const std::vector<std::string> none;

    struct Case {
        const char* name;
        KeySym keysym;
        unsigned state;
        unsigned vk;
        std::vector<std::string> characters;
    };
    const Case cases[] = {
        {"a", XK_a, 0, 0x41, {Char(U'a')}},
        {"Shift+a", XK_a, ShiftMask, 0x41, {Char(U'A')}},
        {"Ctrl+a", XK_a, ControlMask, 0x41, {Char(1)}},
        {"z", XK_z, 0, 0x5A, {Char(U'z')}},
        {"Shift+1", XK_1, ShiftMask, 0x31, {Char(U'!')}},
        {"0", XK_0, 0, 0x30, {Char(U'0')}},
        {"space", XK_space, 0, 0x20, {Char(U' ')}},
        {"Return", XK_Return, 0, 0x0D, {Char(U'\r')}},
        {"BackSpace", XK_BackSpace, 0, 0x08, {Char(0x08)}},
        {"Escape", XK_Escape, 0, 0x1B, {Char(0x1B)}},
        {"Tab", XK_Tab, 0, 0x09, {Char(U'\t')}},
        {"Shift+Tab", XK_Tab, ShiftMask, 0x09, {Char(U'\t')}},
        {"Delete", XK_Delete, 0, 0x2E, none},
        {"Left", XK_Left, 0, 0x25, none},
        {"Up", XK_Up, 0, 0x26, none},
        {"Right", XK_Right, 0, 0x27, none},
        {"Down", XK_Down, 0, 0x28, none},
        {"Prior", XK_Prior, 0, 0x21, none},
        {"Next", XK_Next, 0, 0x22, none},
        {"Home", XK_Home, 0, 0x24, none},
        {"End", XK_End, 0, 0x23, none},
        {"F1", XK_F1, 0, 0x70, none},
        {"F12", XK_F12, 0, 0x7B, none},
        {"Shift_L", XK_Shift_L, 0, 0x10, none},
        {"Shift_R", XK_Shift_R, 0, 0x10, none},
        {"Control_L", XK_Control_L, 0, 0x11, none},
        {"Alt_L", XK_Alt_L, 0, 0x12, none},
        {"KP_Enter", XK_KP_Enter, 0, 0x0D, {Char(U'\r')}},
        {"keypad 9 without Num Lock", XK_KP_Prior, 0, 0x21, none},
        {"keypad 3 without Num Lock", XK_KP_Next, 0, 0x22, none},
        {"keypad 7 without Num Lock", XK_KP_Home, 0, 0x24, none},
        {"keypad 1 without Num Lock", XK_KP_End, 0, 0x23, none},
        {"keypad 4 without Num Lock", XK_KP_Left, 0, 0x25, none},
        {"keypad 8 without Num Lock", XK_KP_Up, 0, 0x26, none},
        {"keypad 9 with Num Lock", XK_KP_Prior, Mod2Mask, 0x69, {Char(U'9')}},
    };
    for (const Case& c : cases) {
        const KeyCode keycode = XKeysymToKeycode(peer_, c.keysym);
        ASSERT_NE(keycode, 0) << c.name;
        std::vector<std::string> expected{Key(c.vk, true)};
        expected.insert(expected.end(), c.characters.begin(), c.characters.end());
        expected.push_back(Key(c.vk, false));
        EXPECT_EQ(typeKey(keycode, c.state), expected) << c.name;
    }
}

TEST_F(X11ScreenTest, AutoRepeatReleaseIsDropped)
{
    ASSERT_NO_FATAL_FAILURE(open(ScreenOptions{}));
    const KeyCode keycode = XKeysymToKeycode(peer_, XK_b);
    // A held key without detectable auto-repeat: release and press pairs
    // that share a timestamp.
    sendKey(KeyPress, keycode, 0, 100);
    sendKey(KeyRelease, keycode, 0, 200);
    sendKey(KeyPress, keycode, 0, 200);
    sendKey(KeyRelease, keycode, 0, 300);
    XSync(peer_, False);
    const std::vector<std::string> expected{
        Key(0x42, true), Char(U'b'), Key(0x42, true), Char(U'b'), Key(0x42, false),
    };
    waitFor([&] { return sink_.events.size() >= expected.size(); });
    EXPECT_EQ(sink_.events, expected);
}

TEST_F(X11ScreenTest, KeyOfALayoutWithoutLatinLettersKeepsItsLetterCode)
{
    ASSERT_NO_FATAL_FAILURE(open(ScreenOptions{}));
    // The key in the A position types shin, as on a Hebrew-only layout.
    const KeyCode keycode = XKeysymToKeycode(peer_, XK_a);
    ASSERT_EQ(keycode, 38) << "the test assumes evdev keycodes";
    KeySym hebrew[2] = {XK_hebrew_shin, XK_hebrew_shin};
    XChangeKeyboardMapping(peer_, keycode, 2, hebrew, 1);
    XSync(peer_, False);

    EXPECT_EQ(typeKey(keycode, 0), (std::vector<std::string>{Key(0x41, true), Char(0x05E9), Key(0x41, false)}));
}

TEST_F(X11ScreenTest, AHebrewLayoutTypesTheLettersAndTheWildcards)
{
    ASSERT_NO_FATAL_FAILURE(open(ScreenOptions{}));
    // A Hebrew layout as the search box meets it: letters on the letter keys,
    // with the star, the question mark and the space where that layout has
    // them (Shift+8, Shift+slash, the space bar).
    struct Case {
        KeySym position;  // the key, found by its Latin keysym
        KeySym plain, shifted;
        unsigned state;
        char32_t expected;
    };
    const Case cases[] = {
        {XK_t, XK_hebrew_aleph, XK_T, 0, 0x05D0},     {XK_comma, XK_hebrew_taw, XK_less, 0, 0x05EA},
        {XK_l, XK_hebrew_finalkaph, XK_L, 0, 0x05DA}, {XK_grave, XK_hebrew_doublelowline, XK_asciitilde, 0, 0x2017},
        {XK_8, XK_8, XK_asterisk, ShiftMask, U'*'},   {XK_slash, XK_period, XK_question, ShiftMask, U'?'},
        {XK_space, XK_space, XK_space, 0, U' '},
    };
    // The whole layout is in place before the first key.
    // FIXME: a mapping changed after the screen has looked a key up is not
    // seen by later keys, although the screen refreshes on MappingNotify.
    std::vector<KeyCode> keycodes;
    for (const Case& c : cases) {
        keycodes.push_back(XKeysymToKeycode(peer_, c.position));
        ASSERT_NE(keycodes.back(), 0);
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        KeySym symbols[2] = {cases[i].plain, cases[i].shifted};
        XChangeKeyboardMapping(peer_, keycodes[i], 2, symbols, 1);
    }
    XSync(peer_, False);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::vector<std::string> events = typeKey(keycodes[i], cases[i].state);
        ASSERT_EQ(events.size(), 3u) << std::hex << cases[i].plain;
        EXPECT_EQ(events[1], Char(cases[i].expected)) << std::hex << cases[i].plain;
    }
}

// At a scale the window's pixels are the framebuffer's device pixels one
// for one; the pointer comes back as the logical pixel drawn where it is,
// and a window of any size is covered to its last device pixel.
TEST_F(X11ScreenTest, AtAScaleTheWindowIsTheDevicePixelsAndThePointerComesBackLogical)
{
    ScreenOptions options;
    options.width = 100;
    options.height = 80;
    options.scale = 1.5;
    ASSERT_NO_FATAL_FAILURE(open(options));
    EXPECT_EQ(attributes().width, 150);
    EXPECT_EQ(attributes().height, 120);
    ASSERT_EQ(screen_->width(), 100);
    ASSERT_EQ(screen_->deviceWidth(), 150);

    screen_->pixels()[7 * 150 + 5] = 0x123456;
    screen_->pixels()[119 * 150 + 149] = 0xABCDEF;
    screen_->present(0, 0, 150, 120);
    ASSERT_TRUE(waitFor([&] { return windowPixel(5, 7) == 0x123456u; }));
    EXPECT_EQ(windowPixel(6, 7), 0xFFFFFFu);
    EXPECT_EQ(windowPixel(149, 119), 0xABCDEFu);

    // Logical pixel 1 covers device pixels 2 (1.5 rounded) to 2, pixel 2
    // covers 3 and 4 (up to 4.5 rounded): each maps back to its own.
    sendButton(ButtonPress, Button1, 2, 3);
    sendButton(ButtonRelease, Button1, 4, 4);
    sendButton(ButtonPress, Button1, 149, 119);
    XSync(peer_, False);
    const std::vector<std::string> expected{Down(1, 2), Up(2, 2), Down(99, 79)};
    waitFor([&] { return sink_.events.size() >= expected.size(); });
    EXPECT_EQ(sink_.events, expected);

    // An odd size from outside: the logical size is what fits, the
    // framebuffer the whole window.
    sink_.events.clear();
    XResizeWindow(peer_, window_, 301, 250);
    XSync(peer_, False);
    ASSERT_TRUE(waitFor([&] { return !sink_.events.empty(); }));
    EXPECT_EQ(sink_.events, std::vector<std::string>{Resized(200, 166)});
    EXPECT_EQ(screen_->deviceWidth(), 301);
    EXPECT_EQ(screen_->deviceHeight(), 250);
    screen_->pixels()[249 * 301 + 300] = 0x0000FF;
    screen_->present(0, 0, 301, 250);
    EXPECT_TRUE(waitFor([&] { return windowPixel(300, 249) == 0x0000FFu; }));
}

TEST_F(X11ScreenTest, ResizeFromOutsideAndFromTheProgramReachTheSinkOnce)
{
    ScreenOptions options;
    options.width = 100;
    options.height = 80;
    options.zoom = 2;
    ASSERT_NO_FATAL_FAILURE(open(options));

    // The user drags the window to an odd size: whole framebuffer pixels only.
    XResizeWindow(peer_, window_, 301, 250);
    XSync(peer_, False);
    ASSERT_TRUE(waitFor([&] { return !sink_.events.empty(); }));
    EXPECT_EQ(sink_.events, std::vector<std::string>{Resized(150, 125)});
    EXPECT_EQ(screen_->width(), 150);
    EXPECT_EQ(screen_->height(), 125);

    // The framebuffer of the new size is presented at the new extent.
    screen_->pixels()[124 * 150 + 149] = 0x0000FF;
    screen_->present(0, 0, 150, 125);
    EXPECT_TRUE(waitFor([&] { return windowPixel(299, 249) == 0x0000FFu; }));

    // The program resizes: the sink hears of it at once, and the window's
    // own ConfigureNotify that follows is not reported a second time.
    sink_.events.clear();
    screen_->resize(60, 40);
    EXPECT_EQ(sink_.events, std::vector<std::string>{Resized(60, 40)});
    EXPECT_EQ(screen_->width(), 60);
    ASSERT_TRUE(waitFor([&] { return attributes().width == 120 && attributes().height == 80; }));
    sendDeleteWindow(peer_);  // a marker behind the ConfigureNotify
    ASSERT_TRUE(waitFor([&] { return sink_.has(kClose); }));
    EXPECT_EQ(sink_.events, (std::vector<std::string>{Resized(60, 40), kClose}));
}

TEST_F(X11ScreenTest, FullScreenIsAPropertyBeforeMappingAndARequestAfter)
{
    ASSERT_NO_FATAL_FAILURE(startManager());
    ASSERT_NO_FATAL_FAILURE(create(ScreenOptions{}));
    screen_->setFullScreen(true);

    const Atom state = atom("_NET_WM_STATE");
    const Atom fullScreen = atom("_NET_WM_STATE_FULLSCREEN");
    // The screen's request is on its own connection: the server may answer
    // this one first, so the property is waited for without pumping (which
    // would map the window).
    std::vector<Atom> states;
    const auto readStates = [&] {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        states.clear();
        if (XGetWindowProperty(peer_, window_, state, 0, 16, False, XA_ATOM, &type, &format, &count, &after, &data) != Success)
            return false;
        if (data && format == 32) states.assign(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + count);
        if (data) XFree(data);
        return !states.empty();
    };
    ASSERT_TRUE(waitFor(readStates, false)) << "no _NET_WM_STATE before mapping";
    EXPECT_EQ(states, std::vector<Atom>{fullScreen});
    EXPECT_FALSE(viewable());

    // The manager takes the window on full screen; the framebuffer follows.
    ASSERT_NO_FATAL_FAILURE(show());
    EXPECT_TRUE(waitFor([&] { return coversRoot(); })) << geometry();
    EXPECT_TRUE(waitFor([&] { return screen_->width() == 1024 && screen_->height() == 768; }));

    // Once mapped, the change goes to the window manager on the root window.
    XSelectInput(peer_, DefaultRootWindow(peer_), SubstructureNotifyMask);
    XSync(peer_, False);
    screen_->setFullScreen(false);
    XEvent event{};
    const bool received = waitFor([&] { return XCheckTypedEvent(peer_, ClientMessage, &event); });
    ASSERT_TRUE(received);
    EXPECT_EQ(event.xclient.window, window_);
    EXPECT_EQ(event.xclient.message_type, state);
    EXPECT_EQ(event.xclient.data.l[0], 0);  // remove
    EXPECT_EQ(static_cast<Atom>(event.xclient.data.l[1]), fullScreen);
    // Back to the size it opened with: for reading on the 1024 x 768 screen.
    EXPECT_TRUE(waitFor([&] { return attributes().width == 384 && attributes().height == 512; })) << geometry();

    // And full screen again while mapped.
    screen_->setFullScreen(true);
    EXPECT_TRUE(waitFor([&] { return coversRoot(); })) << geometry();
    EXPECT_TRUE(waitFor([&] { return screen_->width() == 1024 && screen_->height() == 768; }));
}

TEST_F(X11ScreenTest, WithoutAWindowManagerFullScreenCoversTheRootAndGivesTheGeometryBack)
{
    ScreenOptions options;
    options.zoom = 2;
    options.width = 100;
    options.height = 80;
    ASSERT_NO_FATAL_FAILURE(open(options));
    XMoveWindow(peer_, window_, 30, 40);
    XSync(peer_, False);

    screen_->setFullScreen(true);
    EXPECT_TRUE(waitFor([&] { return coversRoot(); })) << geometry();
    EXPECT_TRUE(waitFor([&] { return screen_->width() == 512 && screen_->height() == 384; }));
    EXPECT_TRUE(sink_.has(Resized(512, 384)));
    // Asked again (each activation does), nothing changes.
    screen_->setFullScreen(true);

    screen_->setFullScreen(false);
    EXPECT_TRUE(waitFor([&] {
        const XWindowAttributes a = attributes();
        return a.x == 30 && a.y == 40 && a.width == 200 && a.height == 160;
    })) << geometry();
    EXPECT_TRUE(waitFor([&] { return screen_->width() == 100 && screen_->height() == 80; }));
}

TEST_F(X11ScreenTest, InFrontAndBringToFrontGoThroughTheWindowManager)
{
    using tavrel::test::ActiveWindow;
    ASSERT_NO_FATAL_FAILURE(startManager());
    ASSERT_NO_FATAL_FAILURE(open(ScreenOptions{}));

    // A new window is activated by the manager.
    ASSERT_TRUE(waitFor([&] { return ActiveWindow(peer_) == window_; }));
    EXPECT_TRUE(screen_->inFront());

    // Another program's window in front: ours is not, even though nothing
    // in the process changed.
    const Window other = otherWindow();
    activate(other);
    ASSERT_TRUE(waitFor([&] { return ActiveWindow(peer_) == other; }));
    EXPECT_FALSE(screen_->inFront());

    screen_->bringToFront();
    EXPECT_TRUE(waitFor([&] { return ActiveWindow(peer_) == window_; })) << "active: " << ActiveWindow(peer_);
    EXPECT_TRUE(screen_->inFront());

    // An iconified window comes back as well.
    activate(other);
    ASSERT_TRUE(waitFor([&] { return ActiveWindow(peer_) == other; }));
    XIconifyWindow(peer_, window_, DefaultScreen(peer_));
    XSync(peer_, False);
    ASSERT_TRUE(waitFor([&] { return !viewable(); }));
    screen_->bringToFront();
    EXPECT_TRUE(waitFor([&] { return viewable() && ActiveWindow(peer_) == window_; }));
    EXPECT_TRUE(screen_->inFront());
}

TEST_F(X11ScreenTest, WithoutAWindowManagerInFrontIsTheInputFocus)
{
    ASSERT_NO_FATAL_FAILURE(open(ScreenOptions{}));
    const Window other = otherWindow();
    XSetInputFocus(peer_, other, RevertToParent, CurrentTime);
    XSync(peer_, False);
    EXPECT_FALSE(screen_->inFront());

    // Lowered below the other window and without the focus, it comes back
    // on top with the keyboard.
    XLowerWindow(peer_, window_);
    XSync(peer_, False);
    screen_->bringToFront();
    EXPECT_TRUE(waitFor([&] { return inputFocus() == window_; }));
    EXPECT_TRUE(screen_->inFront());
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(peer_, DefaultRootWindow(peer_), &root, &parent, &children, &count));
    ASSERT_GT(count, 0u);
    EXPECT_EQ(children[count - 1], window_) << "raised to the top";
    XFree(children);

    // A stale manager check (its window gone) is no manager.
    const Window gone = XCreateSimpleWindow(peer_, DefaultRootWindow(peer_), 0, 0, 1, 1, 0, 0, 0);
    XChangeProperty(peer_, DefaultRootWindow(peer_), atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&gone), 1);
    XDestroyWindow(peer_, gone);
    XSetInputFocus(peer_, other, RevertToParent, CurrentTime);
    XSync(peer_, False);
    EXPECT_FALSE(screen_->inFront());
    screen_->bringToFront();
    EXPECT_TRUE(waitFor([&] { return inputFocus() == window_; }));
}

// The peer as the desktop's settings manager: owns the selection, holds the
// settings on its window and announces itself on the root window.
class SettingsManager {
public:
    SettingsManager(Display* display, const std::string& settings) : display_(display)
    {
        window_ = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        write(settings);
        const Atom selection = XInternAtom(display, "_XSETTINGS_S0", False);
        XSetSelectionOwner(display, selection, window_, CurrentTime);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = DefaultRootWindow(display);
        event.xclient.message_type = XInternAtom(display, "MANAGER", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = static_cast<long>(selection);
        event.xclient.data.l[2] = static_cast<long>(window_);
        XSendEvent(display, DefaultRootWindow(display), False, StructureNotifyMask, &event);
        XSync(display, False);
    }
    ~SettingsManager() { end(); }

    void write(const std::string& settings)
    {
        const Atom property = XInternAtom(display_, "_XSETTINGS_SETTINGS", False);
        XChangeProperty(display_, window_, property, property, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(settings.data()), static_cast<int>(settings.size()));
        XSync(display_, False);
    }
    void end()
    {
        if (!window_) return;
        XDestroyWindow(display_, window_);
        XSync(display_, False);
        window_ = 0;
    }

private:
    Display* display_;
    Window window_ = 0;
};

std::string PointerSettingsProperty(int32_t doubleClickMs, int32_t dragThreshold)
{
    return x11::SettingsProperty()
        .string("Net/ThemeName", "Test")
        .integer("Net/DoubleClickTime", doubleClickMs)
        .integer("Net/DndDragThreshold", dragThreshold)
        .bytes();
}

TEST_F(X11ScreenTest, PointerSettingsFollowTheDesktopsSettingsManager)
{
    auto first = std::make_unique<SettingsManager>(peer_, PointerSettingsProperty(250, 8));
    ASSERT_NO_FATAL_FAILURE(open(ScreenOptions{}));
    EXPECT_EQ(screen_->pointerSettings(), (PointerSettings{250, 8})) << "read at start";

    first->write(PointerSettingsProperty(600, 12));
    EXPECT_TRUE(waitFor([&] { return screen_->pointerSettings() == PointerSettings{600, 12}; })) << "a change is followed";

    first.reset();
    EXPECT_TRUE(waitFor([&] { return screen_->pointerSettings() == PointerSettings{}; }))
        << "without a manager the platform's own values apply";

    SettingsManager second(peer_, PointerSettingsProperty(300, 5));
    EXPECT_TRUE(waitFor([&] { return screen_->pointerSettings() == PointerSettings{300, 5}; })) << "a new manager is found";
    second.write(PointerSettingsProperty(100000, 0));
    EXPECT_TRUE(waitFor([&] { return screen_->pointerSettings() == PointerSettings{}; })) << "values out of range are ignored";
}

// The dots per inch the desktop gives text: its settings manager's Xft/DPI
// while it has one, else Xft.dpi of the X resources, else none.
TEST_F(X11ScreenTest, TheDesktopsDpiForTextComesFromTheSettingsManagerElseTheResources)
{
    const auto setResources = [&](const std::string& resources) {
        XChangeProperty(peer_, DefaultRootWindow(peer_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
        XSync(peer_, False);
    };
    setResources("Xft.dpi:\t120\n");
    ASSERT_NO_FATAL_FAILURE(open(ScreenOptions{}));
    EXPECT_DOUBLE_EQ(screen_->desktopDpi(), 120);

    auto manager = std::make_unique<SettingsManager>(peer_, x11::SettingsProperty().integer("Xft/DPI", 144 * 1024).bytes());
    EXPECT_TRUE(waitFor([&] { return screen_->desktopDpi() == 144; })) << "the settings manager's, " << screen_->desktopDpi();
    manager.reset();
    EXPECT_TRUE(waitFor([&] { return screen_->desktopDpi() == 120; })) << "the resources' again, " << screen_->desktopDpi();

    XDeleteProperty(peer_, DefaultRootWindow(peer_), XA_RESOURCE_MANAGER);
    XSync(peer_, False);
    EXPECT_EQ(screen_->desktopDpi(), 0);
}

// A desktop rewriting Xft.dpi faster than the program can draw: each new
// scale was taken on its own, every one laid out and drawn again.
TEST_F(X11ScreenTest, ScaleChangesFasterThanTheProgramDrawsAreTakenTogetherAndTheNewestWins)
{
    ASSERT_NO_FATAL_FAILURE(open(ScreenOptions{}));
    ASSERT_EQ(screen_->scale(), 1.0);
    const auto setDpi = [&](const char* dpi) {
        const std::string resources = std::string("Xft.dpi:\t") + dpi + "\n";
        XChangeProperty(peer_, DefaultRootWindow(peer_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
    };
    // Each rewrite reaches the screen before the next is made.
    for (int i = 0; i < 60; ++i) {
        setDpi(i % 2 ? "96" : "192");
        XSync(peer_, False);
        screen_->pump(false);
    }
    setDpi("144");
    XSync(peer_, False);
    EXPECT_TRUE(waitFor([&] { return screen_->scale() == 1.5; })) << "scale " << screen_->scale();
    size_t resizes = 0;
    for (const std::string& e : sink_.events) resizes += e.rfind("resized", 0) == 0;
    EXPECT_GE(resizes, 2u) << "the first scale at once, the newest at the end";
    EXPECT_LE(resizes, 8u) << "every rewrite was taken";
}

// The pointer of the server's own devices (XTest), as a user moves it: its
// motion comes through XInput 2 now, and its wheel as buttons, once each.
TEST_F(X11ScreenTest, ThePointersMotionDragAndWheelFromADeviceArriveOnce)
{
    ASSERT_NO_FATAL_FAILURE(open(ScreenOptions{}));
    int left = 0, top = 0;
    Window child = 0;
    XTranslateCoordinates(peer_, window_, DefaultRootWindow(peer_), 0, 0, &left, &top, &child);
    const auto moveTo = [&](int x, int y) { XTestFakeMotionEvent(peer_, DefaultScreen(peer_), left + x, top + y, CurrentTime); };
    const auto button = [&](unsigned b, bool down) { XTestFakeButtonEvent(peer_, b, down, CurrentTime); };
    sink_.allButtons = false;

    moveTo(20, 30);
    XSync(peer_, False);
    ASSERT_TRUE(waitFor([&] { return sink_.has(Move(20, 30)); })) << "hovering";
    sink_.events.clear();

    button(1, true);
    moveTo(25, 40);
    moveTo(60, 90);
    button(1, false);
    button(4, true);
    button(4, false);
    button(5, true);
    button(5, false);
    XSync(peer_, False);
    ASSERT_TRUE(waitFor([&] { return sink_.has(Wheel(60, 90, -120)); }));
    // A run of motion queued together is reported at its newest place.
    std::vector<std::string> seen;
    for (const std::string& e : sink_.events)
        if (e != Move(25, 40)) seen.push_back(e);
    const std::vector<std::string> drag = {Down(20, 30), Move(60, 90), Up(60, 90), Wheel(60, 90, 120), Wheel(60, 90, -120)};
    EXPECT_EQ(seen, drag);
}

TEST_F(X11ScreenTest, WaitingPumpSleepsUntilAnEventArrives)
{
    ASSERT_NO_FATAL_FAILURE(open(ScreenOptions{}));
    while (screen_->pump(false) && !sink_.events.empty()) sink_.events.clear();

    std::thread sender([this] {
        std::this_thread::sleep_for(100ms);
        sendDeleteWindow(peer_);
    });
    int calls = 0;
    while (!sink_.has(kClose) && calls < 1000) {
        EXPECT_TRUE(screen_->pump(true));
        ++calls;
    }
    sender.join();
    EXPECT_TRUE(sink_.has(kClose));
    // A pump that did not wait would have spun many times in 100 ms.
    EXPECT_LE(calls, 5);
}

TEST_F(X11ScreenTest, LostDisplayEndsThePumpWithoutEndingTheProcess)
{
    ASSERT_NO_FATAL_FAILURE(open(ScreenOptions{}));
    XCloseDisplay(peer_);
    peer_ = nullptr;

    // The server goes away while the pump is waiting.
    std::thread killer([this] {
        std::this_thread::sleep_for(100ms);
        server_.terminate();
    });
    bool result = true;
    for (int calls = 0; result && calls < 1000; ++calls) result = screen_->pump(true);
    killer.join();
    EXPECT_FALSE(result);
    EXPECT_FALSE(screen_->pump(false));

    // The screen stays usable as an object: nothing here may crash or exit.
    screen_->present(0, 0, 10, 10);
    screen_->setTitle(u"gone");
    screen_->setFullScreen(true);
    screen_->resize(20, 30);
    EXPECT_EQ(screen_->width(), 20);
    screen_.reset();
}

}  // namespace
}  // namespace platform::backend
