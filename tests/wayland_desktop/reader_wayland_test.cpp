// The reader on a Wayland compositor (weston nested in Xvfb): its window
// shows the reader's pixels in weston's output, with the reader's title and
// application id, at twice the size at weston's scale 2; keys, the pointer
// and the wheel sent through the X server reach it; a second start on the
// same Wayland display hands over to it; SIGTERM and the compositor going
// away end it with its settings saved.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/reader_process.h"
#include "support/weston_server.h"
#include "support/xdotool.h"
#include "support/xvfb_server.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using tavrel::test::Xdotool;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s)
{
    for (auto deadline = std::chrono::steady_clock::now() + limit;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
}

// weston's output window, at the top left of the X server's root (its
// size in X pixels at every scale of the tests). weston draws the pointer
// itself; it waits in the bottom right corner, which the look leaves out.
constexpr int OutputWidth = 1024;
constexpr int OutputHeight = 768;
constexpr int CornerSize = 160;
constexpr char XvfbScreen[] = "1280x1024x24";

// What weston's output shows: the part that is not its background (the
// reader's window), and whether it holds paper and ink.
struct Seen {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    long white = 0;
    long dark = 0;
};

Seen LookAtRoot(Display* display)
{
    Seen seen;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    const int width = std::min(attributes.width, OutputWidth);
    const int height = std::min(attributes.height, OutputHeight);
    XImage* image =
        XGetImage(display, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return seen;
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
            if (pixel == tavrel::test::WestonBackground) continue;
            if (x >= OutputWidth - CornerSize && y >= OutputHeight - CornerSize) continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
            if (pixel == 0xFFFFFF) ++seen.white;
            else if (((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 3 * 0x60) ++seen.dark;
        }
    }
    XDestroyImage(image);
    if (right >= 0) seen = Seen{left, top, right - left + 1, bottom - top + 1, seen.white, seen.dark};
    return seen;
}

class ReaderOnWeston : public testing::Test {
protected:
    // Xvfb, weston on it at the scale, and the reader's folder with its
    // settings: the test face, so no font dialog comes first.
    void start(int scale)
    {
        const std::string xvfb = tavrel::test::FindXvfb();
        if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
        if (!tavrel::test::WestonServer::Installed()) GTEST_SKIP() << "weston is not installed (scripts/deps installs it)";
        std::string error;
        ASSERT_TRUE(xvfb_.start(xvfb, error, XvfbScreen)) << error;
        ASSERT_TRUE(weston_.start(xvfb_.name(), OutputWidth / scale, OutputHeight / scale, scale, error)) << error;
        display_ = XOpenDisplay(xvfb_.name().c_str());
        ASSERT_NE(display_, nullptr);
        // The pointer in the corner, away from the reader's window.
        XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, OutputWidth - 1, OutputHeight - 1);
        XSync(display_, False);
        // weston's output painted, its shell running.
        ASSERT_TRUE(WaitFor([&] {
            const Seen seen = LookAtRoot(display_);
            return seen.width == 0;
        })) << "weston painted no background";
        dir_ = fs::temp_directory_path() / ("tavrel-wayland-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        registry_ = (dir_ / "registry.reg").string();
        log_ = (dir_ / "log.txt").string();
        errors_ = (dir_ / "errors.txt").string();
        std::ofstream out(registry_);
        out << "Windows Registry Editor Version 5.00\n\n"
               "[HKEY_CURRENT_USER\\Software\\Quillmark\\Tavrel (Selvandor)]\n"
               "\"FontName\"=\"Test Fixed\"\n"
               "\"FontSize\"=dword:00000010\n"
               "\"Lesson\"=dword:00000001\n"
               "\"LastPosition\"=dword:00000000\n";
    }

    void TearDown() override
    {
        if (reader_ > 0) tavrel::test::EndChild(reader_, 0ms, SIGKILL);
        if (display_) XCloseDisplay(display_);
        weston_.stop();
        xvfb_.stop();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // The reader on weston, its protocol requests on its standard error.
    void startReader(std::vector<std::string> args)
    {
        args.insert(args.end(), {"--registry", registry_, "--log", log_});
        setenv("WAYLAND_DEBUG", "client", 1);
        reader_ = tavrel::test::StartReader(args, "", weston_.runtime(), -1, errors_, weston_.socket());
        unsetenv("WAYLAND_DEBUG");
        ASSERT_GT(reader_, 0);
        ASSERT_TRUE(WaitFor([&] { return ReadFile(log_).find("screen wayland tavrel-test\n") != std::string::npos; }))
            << ReadFile(log_) << ReadFile(errors_);
    }

    // Waits for the window of the size to show in weston's output.
    Seen waitForWindow(int width, int height)
    {
        Seen seen;
        WaitFor([&] {
            seen = LookAtRoot(display_);
            return seen.width == width && seen.height == height && seen.dark > 0;
        });
        return seen;
    }

    // Waits for the reader to end; its exit status, or -1 when it did not.
    int waitForExit()
    {
        int status = -1;
        pid_t done = 0;
        WaitFor([&] { return (done = waitpid(reader_, &status, WNOHANG)) != 0; });
        if (done != reader_) return -1;
        tavrel::test::ForgetChild(reader_);
        reader_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Whether the settings were written back at the end: the options'
    // flags are stored only then.
    bool settingsSaved() const { return ReadFile(registry_).find("\"Flags\"=dword:") != std::string::npos; }

    tavrel::test::XvfbServer xvfb_;
    tavrel::test::WestonServer weston_;
    Display* display_ = nullptr;
    fs::path dir_;
    std::string registry_;
    std::string log_;
    std::string errors_;
    pid_t reader_ = -1;
};

TEST_F(ReaderOnWeston, ShowsItsWindowWithTitleAndApplicationIdAndSavesOnSigterm)
{
    start(1);
    if (HasFatalFailure() || IsSkipped()) return;
    startReader({"--size", "240x320"});
    const Seen seen = waitForWindow(240, 320);
    EXPECT_EQ(seen.width, 240);
    EXPECT_EQ(seen.height, 320);
    // Paper and the test face's solid glyphs.
    EXPECT_GT(seen.white, 240 * 320 / 4);
    EXPECT_GT(seen.dark, 200);
    const std::string requests = ReadFile(errors_);
    EXPECT_NE(requests.find("xdg_toplevel@"), std::string::npos) << requests;
    EXPECT_NE(requests.find(".set_title(\"Tavrel (Selvandor)\")"), std::string::npos);
    EXPECT_NE(requests.find(".set_app_id(\"org.example.tavrel.Tavrel\")"), std::string::npos);
    EXPECT_NE(requests.find("wl_surface@"), std::string::npos);
    EXPECT_NE(requests.find(".damage_buffer("), std::string::npos);

    kill(reader_, SIGTERM);
    EXPECT_EQ(waitForExit(), 0);
    EXPECT_TRUE(settingsSaved()) << ReadFile(registry_);
}

TEST_F(ReaderOnWeston, DrawsTwiceTheBufferAtScaleTwo)
{
    start(2);
    if (HasFatalFailure() || IsSkipped()) return;
    startReader({"--size", "240x320"});
    const Seen seen = waitForWindow(480, 640);
    EXPECT_EQ(seen.width, 480);
    EXPECT_EQ(seen.height, 640);
    EXPECT_GT(seen.dark, 4 * 200);
    EXPECT_NE(ReadFile(log_).find("scale 2 from the Wayland output: screen 240x320 device 480x640"), std::string::npos)
        << ReadFile(log_);
    EXPECT_NE(ReadFile(errors_).find(".set_buffer_scale(2)"), std::string::npos);
}

TEST_F(ReaderOnWeston, TakesKeysPointerAndWheelThroughTheCompositor)
{
    if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed (scripts/deps installs it)";
    start(1);
    if (HasFatalFailure() || IsSkipped()) return;
    startReader({"--size", "240x320"});
    const Seen seen = waitForWindow(240, 320);
    ASSERT_EQ(seen.width, 240);
    const std::string display = xvfb_.name();
    // The pointer over the reader's text, where weston gives it the keys
    // too (its window takes them from the X server's focus).
    EXPECT_TRUE(Xdotool(display, {"mousemove", std::to_string(seen.left + 120), std::to_string(seen.top + 100)}));
    EXPECT_TRUE(Xdotool(display, {"key", "ctrl+d"}));
    EXPECT_TRUE(WaitFor([&] { return ReadFile(log_).find("dialog \"Choose Section\"\n") != std::string::npos; }))
        << "Ctrl+D opened no Index:\n"
        << ReadFile(log_);
    EXPECT_TRUE(Xdotool(display, {"key", "Escape"}));
    EXPECT_TRUE(WaitFor([&] { return ReadFile(log_).find("dialog \"Choose Section\" -> 2") != std::string::npos; }))
        << ReadFile(log_);

    // Two notches towards the user over the text: six rows.
    EXPECT_TRUE(Xdotool(display, {"click", "--repeat", "2", "5"}));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(Xdotool(display, {"key", "ctrl+q"}));
    EXPECT_EQ(waitForExit(), 0) << "Ctrl+Q did not end the reader";
    const std::string stored = ReadFile(registry_);
    EXPECT_NE(stored.find("\"LastPosition\"=dword:00000006"), std::string::npos) << "the wheel's six rows:\n" << stored;
}

TEST_F(ReaderOnWeston, EndsWithItsSettingsSavedWhenTheCompositorGoes)
{
    start(1);
    if (HasFatalFailure() || IsSkipped()) return;
    startReader({"--size", "240x320"});
    ASSERT_EQ(waitForWindow(240, 320).width, 240);
    weston_.signal(SIGKILL);
    EXPECT_EQ(waitForExit(), 0);
    EXPECT_TRUE(settingsSaved()) << ReadFile(registry_);
}

TEST_F(ReaderOnWeston, ASecondStartOnTheDisplayHandsOverToIt)
{
    start(1);
    if (HasFatalFailure() || IsSkipped()) return;
    startReader({"--size", "240x320"});
    ASSERT_EQ(waitForWindow(240, 320).width, 240);
    // The claim is the Wayland display's: a start there finds the reader,
    // which weston made the active window, and opens its Index.
    const std::string second = (dir_ / "second.log").string();
    const pid_t peer =
        tavrel::test::StartReader({"--registry", registry_, "--log", second}, "", weston_.runtime(), -1, {}, weston_.socket());
    ASSERT_GT(peer, 0);
    int status = -1;
    pid_t done = 0;
    EXPECT_TRUE(WaitFor([&] { return (done = waitpid(peer, &status, WNOHANG)) != 0; })) << "the second start did not end";
    if (done == peer) tavrel::test::ForgetChild(peer);
    else tavrel::test::EndChild(peer, 0ms, SIGKILL);
    EXPECT_TRUE(done == peer && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(WaitFor([&] { return ReadFile(log_).find("dialog \"Choose Section\"") != std::string::npos; }))
        << "the first reader's log:\n"
        << ReadFile(log_);
    EXPECT_EQ(ReadFile(second).find("screen "), std::string::npos) << "the second start opened a screen";
}

}  // namespace
