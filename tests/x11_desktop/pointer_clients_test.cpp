// The platform's primary selection and its pointer on a private Xvfb
// server, against real clients: xclip reads the text the program offers as
// PRIMARY byte for byte (INCR for a large one) and takes PRIMARY away
// without the program losing anything of its own, and xdotool's clicks of
// the right, middle and left buttons reach a window as their messages,
// except, under a window manager, the click that activated the window. The
// program's side runs in this process on the X11 screen and serves the
// display while a client waits; each test skips, saying why, when a tool it
// needs is not installed.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backend/x11/x11_screen.h"
#include "clipboard/clipboard_internal.h"
#include "kernel/unicode.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "startup/runtime.h"
#include "support/child_process.h"
#include "support/run_while_serving.h"
#include "support/window_manager.h"
#include "support/x11_windows.h"
#include "support/xvfb_server.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string FindTool(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream in(std::string(path ? path : "") + ":/usr/bin:/bin");
    for (std::string dir; std::getline(in, dir, ':');) {
        if (dir.empty()) continue;
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

std::vector<MSG> g_seen;

LRESULT RecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if ((m >= WM_LBUTTONDOWN && m <= WM_LBUTTONTRIPLECLK) && m != WM_MOUSEWHEEL) g_seen.push_back(MSG{w, m, wp, lp, 0, {0, 0}});
    return DefWindowProcW(w, m, wp, lp);
}

class PointerClients : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string xvfb = tavrel::test::FindXvfb();
        if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
        std::string error;
        ASSERT_TRUE(server_.start(xvfb, error)) << error;
        setenv("DISPLAY", server_.name().c_str(), 1);
        platform::backend::ScreenOptions options;
        options.width = 240;
        options.height = 320;
        options.title = u"pointer";
        auto screen = platform::backend::CreateX11Screen(options, error);
        ASSERT_TRUE(screen) << error;
        screen_ = screen.get();
        ASSERT_TRUE(platform::startup::StartScreen(std::move(screen)));
        dir_ = fs::temp_directory_path() / ("tavrel-primary-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        display_ = XOpenDisplay(server_.name().c_str());
        ASSERT_TRUE(display_);
        primary_ = XInternAtom(display_, "PRIMARY", False);
    }

    void TearDown() override
    {
        for (pid_t pid : children_) tavrel::test::EndChild(pid);
        if (display_) XCloseDisplay(display_);
        if (screen_) platform::startup::StopScreen();
        UnregisterClassW(u"Clicks", nullptr);
        server_.stop();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    static std::string tool(const char* name) { return FindTool(name); }

    // Handles what the screen has and every message that follows from it.
    void serve()
    {
        screen_->pump(false);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }

    // Runs a shell command while this process serves the display; its
    // standard output, and its exit status in status.
    std::string run(const std::string& command, int* status = nullptr)
    {
        return tavrel::test::RunWhileServing(
            command, [this] { serve(); }, status);
    }

    std::string xclipOut(const std::string& selection, const std::string& target, int* status = nullptr)
    {
        return run(xclip_ + " -selection " + selection + " -o -t '" + target + "' 2>/dev/null", status);
    }

    tavrel::test::XvfbServer server_;
    platform::backend::Screen* screen_ = nullptr;
    Display* display_ = nullptr;
    Atom primary_ = 0;
    std::string xclip_;
    fs::path dir_;
    std::vector<pid_t> children_;
};

TEST_F(PointerClients, XclipReadsThePrimaryTextByteForByte)
{
    xclip_ = tool("xclip");
    if (xclip_.empty()) GTEST_SKIP() << "xclip is not installed";
    std::u16string big;
    while (big.size() < (1u << 20)) big += u"\u05D1\u05BC\u05B0\u05E8\u05B5\u05D0\u05E9\u05C1\u05B4\u05D9\u05EA line\r\n";
    struct Case {
        const char* what;
        std::u16string text;
    };
    const Case cases[] = {
        {"ASCII", u"In the beginning"},
        {"Hebrew with points",
         u"\u05D1\u05BC\u05B0\u05E8\u05B5\u05D0\u05E9\u05C1\u05B4\u05D9\u05EA \u05D1\u05BC\u05B8\u05E8\u05B8\u05D0"},
        {"a megabyte and more, through INCR", big},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(SetPrimarySelectionText(c.text.c_str()));
        EXPECT_TRUE(OwnsPrimarySelection());
        // The desktop's text ends its lines with LF where the program's has CR LF.
        std::u16string lines = c.text;
        for (size_t at = lines.find(u"\r\n"); at != std::u16string::npos; at = lines.find(u"\r\n", at)) lines.erase(at, 1);
        const std::string utf8 = platform::unicode::Utf16ToUtf8(lines);
        const std::string read = xclipOut("primary", "UTF8_STRING");
        EXPECT_EQ(read.size(), utf8.size());
        EXPECT_TRUE(read == utf8);
        EXPECT_TRUE(xclipOut("primary", "text/plain;charset=utf-8") == utf8);
        const std::string targets = xclipOut("primary", "TARGETS");
        for (const char* target : {"TARGETS", "TIMESTAMP", "UTF8_STRING", "text/plain;charset=utf-8"})
            EXPECT_NE(targets.find(std::string(target) + "\n"), std::string::npos) << target << " in\n" << targets;
        EXPECT_EQ(targets.find("text/rtf"), std::string::npos);
    }
    // The clipboard is a thing apart: PRIMARY put nothing there.
    int status = 0;
    EXPECT_EQ(xclipOut("clipboard", "UTF8_STRING", &status), "");
    EXPECT_NE(status, 0);

    // Given up, PRIMARY has no owner.
    // The request goes on the program's own connection, which the server
    // may read after this one's: the owner is waited for.
    SetPrimarySelectionText(nullptr);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (XGetSelectionOwner(display_, primary_) != None && std::chrono::steady_clock::now() < deadline) {
        serve();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(XGetSelectionOwner(display_, primary_), static_cast<Window>(None));
    EXPECT_FALSE(OwnsPrimarySelection());
}

TEST_F(PointerClients, AnotherProgramTakingPrimaryChangesNothingOfTheProgramsOwn)
{
    xclip_ = tool("xclip");
    if (xclip_.empty()) GTEST_SKIP() << "xclip is not installed";
    // The program's clipboard and its primary text.
    const std::u16string copied = u"copied \u05D0";
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE, (copied.size() + 1) * 2);
    std::memcpy(block, copied.c_str(), (copied.size() + 1) * 2);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    ASSERT_TRUE(SetPrimarySelectionText(u"selected \u05D1"));
    ASSERT_EQ(xclipOut("primary", "UTF8_STRING"), "selected \xD7\x91");

    // xclip takes PRIMARY and keeps it while it runs.
    const fs::path file = dir_ / "other.txt";
    std::ofstream(file, std::ios::binary) << "other";
    const Window before = XGetSelectionOwner(display_, primary_);
    const pid_t pid = tavrel::test::SpawnChild([&] {
        execl(xclip_.c_str(), "xclip", "-quiet", "-selection", "primary", "-i", file.c_str(), static_cast<char*>(nullptr));
    });
    ASSERT_GE(pid, 0);
    children_.push_back(pid);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (XGetSelectionOwner(display_, primary_) == before) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "xclip did not take PRIMARY";
        serve();
        std::this_thread::sleep_for(5ms);
    }
    serve();
    EXPECT_FALSE(OwnsPrimarySelection());
    std::u16string text;
    ASSERT_TRUE(platform::clipboard::PrimaryText(text)) << "the program keeps its selected text";
    EXPECT_EQ(text, u"selected \u05D1");
    std::string bytes;
    ASSERT_TRUE(platform::clipboard::BlockBytes(CF_UNICODETEXT, bytes));
    EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(copied.c_str()), (copied.size() + 1) * 2));
    EXPECT_EQ(xclipOut("clipboard", "UTF8_STRING"), "copied \xD7\x90") << "the clipboard is still the program's";
    EXPECT_EQ(xclipOut("primary", "UTF8_STRING"), "other");

    // Once xclip has gone, nobody answers for PRIMARY: the program does not
    // come back by itself.
    tavrel::test::EndChild(pid);
    children_.clear();
    serve();
    int status = 0;
    EXPECT_EQ(xclipOut("primary", "UTF8_STRING", &status), "");
    EXPECT_NE(status, 0);

    // Offered again, it is the program's again.
    ASSERT_TRUE(SetPrimarySelectionText(u"again"));
    EXPECT_TRUE(OwnsPrimarySelection());
    EXPECT_EQ(xclipOut("primary", "UTF8_STRING"), "again");
}

TEST_F(PointerClients, XdotoolClicksArriveAsTheirMessages)
{
    const std::string xdotool = tool("xdotool");
    if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &RecordingProc;
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = u"Clicks";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, u"Clicks", u"", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    serve();
    // Without a window manager the screen's window lies at the root's
    // corner, so root and screen coordinates are the same.
    int x = 0, y = 0;
    struct Case {
        const char* clicks;
        std::vector<UINT> messages;
    };
    const Case cases[] = {
        {"click 3", {WM_RBUTTONDOWN, WM_RBUTTONUP}},
        {"click 2", {WM_MBUTTONDOWN, WM_MBUTTONUP}},
        {"click --repeat 2 --delay 60 1", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {"click --repeat 3 --delay 60 1",
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONTRIPLECLK, WM_LBUTTONUP}},
        // A pause longer than the double-click time between them: two single clicks.
        {"click --repeat 2 --delay 700 1", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
    };
    int step = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicks);
        // Each case at a new spot, so that no case continues the last one's series.
        x = 40 + 30 * step;
        y = 60 + 40 * step;
        ++step;
        g_seen.clear();
        int status = -1;
        run(xdotool + " mousemove " + std::to_string(x) + " " + std::to_string(y) + " " + c.clicks, &status);
        ASSERT_EQ(status, 0);
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (g_seen.size() < c.messages.size() && std::chrono::steady_clock::now() < deadline) {
            serve();
            std::this_thread::sleep_for(5ms);
        }
        std::vector<UINT> messages;
        for (const MSG& m : g_seen) {
            messages.push_back(m.message);
            EXPECT_EQ(m.hwnd, w);
            EXPECT_EQ(GET_X_LPARAM(m.lParam), x);
            EXPECT_EQ(GET_Y_LPARAM(m.lParam), y);
        }
        EXPECT_EQ(messages, c.messages);
    }
}

// Under openbox, which activates a window on a click and passes the click
// on: the click on an inactive window only activates it, and the program
// sees nothing of it; the next click arrives, and so does the first click
// after the window was activated some other way (from a task bar, a pager,
// a second start).
TEST_F(PointerClients, TheClickThatActivatesTheWindowArrivesAsNoMessage)
{
    const std::string xdotool = tool("xdotool");
    if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
    tavrel::test::WindowManager manager;
    std::string error;
    if (!manager.start(server_.name(), error)) GTEST_SKIP() << error;
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &RecordingProc;
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = u"Clicks";
    RegisterClassW(&wc);
    ASSERT_TRUE(CreateWindowExW(0, u"Clicks", u"", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr));
    // Another program's window, placed by the user in the screen's far
    // corner, away from where the manager puts the screen's.
    const Window other = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 800, 550, 200, 200, 0, 0, 0xFFFFFF);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = 800;
    hints.y = 550;
    hints.width = hints.height = 200;
    XSetWMNormalHints(display_, other, &hints);
    XMapWindow(display_, other);
    XFlush(display_);
    Window screen = 0;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!screen && std::chrono::steady_clock::now() < deadline) {
        serve();
        if (tavrel::test::ShowsWindow(display_, getpid()))
            screen = tavrel::test::WindowFromPid(display_, DefaultRootWindow(display_), getpid());
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_NE(screen, 0u) << "the screen's window was not shown";
    const std::string id = std::to_string(screen), otherId = std::to_string(other);
    // Waits while serving until the manager calls window active, then
    // serves once more: the focus event the manager caused before it said
    // so is handled before anything the test does next.
    auto activeIs = [&](Window window) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (tavrel::test::ActiveWindow(display_) != window && std::chrono::steady_clock::now() < until) {
            serve();
            std::this_thread::sleep_for(5ms);
        }
        serve();
        return tavrel::test::ActiveWindow(display_) == window;
    };
    // Clicks at (x, y) of the screen's window and waits for a press and a
    // release there, which the first click may never bring.
    auto clickAt = [&](int x, int y) {
        int status = -1;
        run(xdotool + " mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y) + " click 1", &status);
        EXPECT_EQ(status, 0);
    };
    auto waitForRelease = [&](int x, int y) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        auto released = [&] {
            return std::any_of(g_seen.begin(), g_seen.end(), [&](const MSG& m) {
                return m.message == WM_LBUTTONUP && GET_X_LPARAM(m.lParam) == x && GET_Y_LPARAM(m.lParam) == y;
            });
        };
        while (!released() && std::chrono::steady_clock::now() < until) {
            serve();
            std::this_thread::sleep_for(5ms);
        }
        return released();
    };
    auto messages = [] {
        std::vector<std::pair<UINT, int>> seen;
        for (const MSG& m : g_seen) seen.emplace_back(m.message, GET_X_LPARAM(m.lParam));
        return seen;
    };

    run(xdotool + " windowactivate --sync " + otherId);
    ASSERT_TRUE(activeIs(other));
    g_seen.clear();
    clickAt(50, 60);  // activates
    ASSERT_TRUE(activeIs(screen)) << "the click did not activate the window";
    clickAt(120, 60);  // a click on the active window
    ASSERT_TRUE(waitForRelease(120, 60));
    EXPECT_EQ(messages(), (std::vector<std::pair<UINT, int>>{{WM_LBUTTONDOWN, 120}, {WM_LBUTTONUP, 120}}));

    // Activated from outside, then clicked: the click is the user's.
    run(xdotool + " windowactivate --sync " + otherId);
    ASSERT_TRUE(activeIs(other));
    run(xdotool + " windowactivate --sync " + id);
    ASSERT_TRUE(activeIs(screen));
    g_seen.clear();
    clickAt(180, 60);
    ASSERT_TRUE(waitForRelease(180, 60)) << "the click after an activation from outside was taken";
    EXPECT_EQ(messages(), (std::vector<std::pair<UINT, int>>{{WM_LBUTTONDOWN, 180}, {WM_LBUTTONUP, 180}}));
    XDestroyWindow(display_, other);
}

}  // namespace
