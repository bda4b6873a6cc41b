// The reader on a Wayland compositor (weston nested in Xvfb): its window
// shows the reader's pixels in weston's output, with the reader's title and
// application id, at twice the size at weston's scale 2 (and within the
// output there, title bar included, whatever size was stored), over the
// whole output in full screen and back at its size after it; keys, the pointer
// and the wheel sent through the X server reach it; Copy reads back through
// wl-paste byte for byte as a headless run copies it, and Append follows
// what wl-copy put there; a second start on the same Wayland display hands
// over to it; SIGTERM and the compositor going away end it with its
// settings saved. weston draws no decorations (as GNOME's compositor): the
// window has the title bar libdecor's plugin draws above the same picture,
// whose close button ends the reader as the compositor's close does, and
// whose maximise button and double click maximise the window.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/reader_process.h"
#include "support/weston_server.h"
#include "support/xdotool.h"
#include "support/xvfb_server.h"
#include "wayland_desktop/wayland_clients.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using tavrel::test::Xdotool;
using tavrel::test::wayland::ReadFile;
using tavrel::test::wayland::RunOnWayland;
using tavrel::test::wayland::WaitFor;

// weston's output window, at the top left of the X server's root (its
// size in X pixels at every scale of the tests).
constexpr int OutputWidth = 1024;
constexpr int OutputHeight = 768;
constexpr char XvfbScreen[] = "1280x1024x24";
// weston draws the pointer itself, wherever it is: rows and columns with
// fewer pixels than this off the background are the pointer's, never the
// window's (at least 240 x 320).
constexpr int WindowLine = 100;

// What weston's output shows: the reader's picture (the window's part that
// is neither weston's background nor the shadow a frame casts on it, below
// the title bar), the bar's rows above it (none where the window has no
// bar, or where it is in full screen) and whether the picture holds paper
// and ink.
struct Seen {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    long white = 0;
    long dark = 0;
    int bar = 0;
};

bool Dark(unsigned long pixel) { return ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 3 * 0x60; }

// weston's background, or that background darkened by a frame's shadow:
// the background's hue at any brightness (its channels are 1 : 2 : 3).
bool BackgroundOrShadow(unsigned long pixel)
{
    static_assert(tavrel::test::WestonBackground == 0x204060);
    const int red = static_cast<int>((pixel >> 16) & 0xFF), green = static_cast<int>((pixel >> 8) & 0xFF),
              blue = static_cast<int>(pixel & 0xFF);
    return std::abs(2 * red - green) <= 3 && std::abs(3 * red - blue) <= 4;
}

// The colour most of a row's pixels from left to right (exclusive) have,
// and how many have it.
std::pair<unsigned long, int> CommonColour(XImage* image, int y, int left, int right)
{
    std::map<unsigned long, int> counts;
    for (int x = left; x < right; ++x) ++counts[XGetPixel(image, x, y) & 0xFFFFFF];
    std::pair<unsigned long, int> most{0, 0};
    for (const auto& [colour, count] : counts)
        if (count > most.second) most = {colour, count};
    return most;
}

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
    std::vector<int> rows(static_cast<size_t>(height)), columns(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (BackgroundOrShadow(XGetPixel(image, x, y) & 0xFFFFFF)) continue;
            ++rows[static_cast<size_t>(y)];
            ++columns[static_cast<size_t>(x)];
        }
    }
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        if (rows[static_cast<size_t>(y)] < WindowLine) continue;
        top = std::min(top, y);
        bottom = y;
    }
    for (int x = 0; x < width; ++x) {
        if (columns[static_cast<size_t>(x)] < WindowLine) continue;
        left = std::min(left, x);
        right = x;
    }
    if (right >= 0 && bottom >= 0) {
        // The title bar: the rows on top that are mostly of one dark
        // colour (the reader's picture starts with its light menu bar).
        int bar = 0;
        while (top + bar < bottom) {
            const auto [colour, count] = CommonColour(image, top + bar, left, right + 1);
            if (!Dark(colour) || count * 2 < right - left + 1) break;
            ++bar;
        }
        seen = Seen{left, top + bar, right - left + 1, bottom - top - bar + 1, 0, 0, bar};
        for (int y = seen.top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
                if (pixel == 0xFFFFFF) ++seen.white;
                else if (Dark(pixel)) ++seen.dark;
            }
        }
    }
    XDestroyImage(image);
    return seen;
}

// Whether the process has a handler for SIGTERM (its SigCgt mask).
bool CatchesSigterm(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// A private session bus on which the desktop's settings portal is being
// started and never comes (its service is a process that never takes the
// name): a call to the portal waits for as long as its caller's own
// deadline, D-Bus's 25 s unless the caller says less. It ends with the
// object, the service with it.
class HungPortalBus {
public:
    HungPortalBus() = default;
    HungPortalBus(const HungPortalBus&) = delete;
    HungPortalBus& operator=(const HungPortalBus&) = delete;
    ~HungPortalBus()
    {
        if (pid_ > 0) tavrel::test::EndChild(pid_, 0ms, SIGKILL);
    }

    static bool Installed() { return access("/usr/bin/dbus-daemon", X_OK) == 0 && access("/bin/sleep", X_OK) == 0; }

    bool start(const fs::path& dir, std::string& error)
    {
        const fs::path services = dir / "bus-services";
        fs::create_directories(services);
        std::ofstream(services / "portal.service")
            << "[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=/bin/sleep 600\n";
        const fs::path config = dir / "bus.conf";
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>session</type><listen>unix:dir="
                              << dir.string() << "</listen><auth>EXTERNAL</auth><servicedir>" << services.string()
                              << "</servicedir><limit name=\"service_start_timeout\">600000</limit>"
                                 "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        int out[2];
        if (pipe(out) != 0) return false;
        const std::string configOption = "--config-file=" + config.string();
        pid_ = tavrel::test::SpawnChild([&] {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            execl("/usr/bin/dbus-daemon", "dbus-daemon", "--nofork", configOption.c_str(), "--print-address=1",
                  static_cast<char*>(nullptr));
            _exit(127);
        });
        close(out[1]);
        std::string said;
        WaitFor([&] {
            pollfd readable{out[0], POLLIN, 0};
            char chunk[256];
            ssize_t got = 0;
            if (poll(&readable, 1, 0) > 0 && (got = read(out[0], chunk, sizeof chunk)) > 0)
                said.append(chunk, static_cast<size_t>(got));
            return said.find('\n') != std::string::npos;
        });
        close(out[0]);
        address_ = said.substr(0, said.find('\n'));
        if (address_.empty()) error = "dbus-daemon gave no address";
        return !address_.empty();
    }

    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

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
        Seen seen;
        // weston renders with the CPU: slow on a busy machine.
        ASSERT_TRUE(WaitFor(
            [&] {
                seen = LookAtRoot(display_);
                return seen.width == 0;
            },
            30s))
            << "weston painted no background: " << seen.width << "x" << seen.height << "+" << seen.left << "+" << seen.top;
        const tavrel::test::wayland::ReaderFiles files = tavrel::test::wayland::MakeReaderFiles("tavrel-wayland");
        dir_ = files.dir;
        registry_ = files.registry;
        log_ = files.log;
        errors_ = files.errors;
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

    // Moves the pointer to x, y of the root until the reader's protocol log
    // shows weston gave it the pointer; false when it never did. The
    // pointer leaves weston's window first and comes in again: weston
    // follows it only once it has seen it enter, which a window made under
    // the pointer may never see.
    bool pointerInto(int x, int y)
    {
        int nudge = 0;
        return WaitFor([&] {
                   nudge = 4 - nudge;
                   Xdotool(xvfb_.name(), {"mousemove", std::to_string(OutputWidth + 100), std::to_string(OutputHeight + 100)});
                   Xdotool(xvfb_.name(), {"mousemove", std::to_string(x + nudge), std::to_string(y)});
                   const std::string requests = ReadFile(errors_);
                   return std::regex_search(requests, std::regex("wl_pointer@[0-9]+\\.enter\\("));
               }) &&
               Xdotool(xvfb_.name(), {"mousemove", std::to_string(x), std::to_string(y)});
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
    // weston places the window with its title bar partly above the
    // output: some of it shows.
    EXPECT_GT(seen.bar, 0);
    EXPECT_NE(ReadFile(log_).find("scale 2 from the Wayland output: screen 240x320 device 480x640"), std::string::npos)
        << ReadFile(log_);
    EXPECT_NE(ReadFile(errors_).find(".set_buffer_scale(2)"), std::string::npos);
}

// At weston's scale 2 the window opens within the output, the title bar
// libdecor's plugin draws included (the window's geometry, in units; where
// weston puts it is weston's own): at a first start, and with a stored
// size far larger than the output, which then takes all of it and is
// stored so.
TEST_F(ReaderOnWeston, OpensWithinTheOutputWithItsTitleBarAtScaleTwo)
{
    start(2);
    if (HasFatalFailure() || IsSkipped()) return;
    constexpr int Scale = 2;
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "stored 8000 x 8000" : "first start");
        tavrel::test::wayland::WriteTestRegistry(registry_);
        if (stored)
            std::ofstream(registry_, std::ios::app) << "\"WindowWidth\"=dword:00001f40\n\"WindowHeight\"=dword:00001f40\n";
        fs::remove(errors_);
        startReader({});
        if (HasFatalFailure()) return;
        Seen seen;
        EXPECT_TRUE(WaitFor([&] {
            seen = LookAtRoot(display_);
            return seen.bar > 0 && seen.dark > 0 && (!stored || seen.width == OutputWidth);
        })) << "the window shows "
            << seen.width << "x" << seen.height << "+" << seen.left << "+" << seen.top;
        // The frame's geometry as the reader last set it: the bar above the
        // picture, and both together.
        const std::string requests = ReadFile(errors_);
        const std::regex geometry("set_window_geometry\\(0, -([0-9]+), ([0-9]+), ([0-9]+)\\)");
        std::smatch last;
        for (auto it = std::sregex_iterator(requests.begin(), requests.end(), geometry); it != std::sregex_iterator(); ++it)
            last = *it;
        ASSERT_FALSE(last.empty()) << "no window geometry";
        const int bar = std::stoi(last[1]), width = std::stoi(last[2]), height = std::stoi(last[3]);
        EXPECT_LE(width, OutputWidth / Scale);
        EXPECT_LE(height, OutputHeight / Scale);
        kill(reader_, SIGTERM);
        EXPECT_EQ(waitForExit(), 0);
        if (stored) {
            EXPECT_EQ(width, OutputWidth / Scale);
            EXPECT_EQ(height, OutputHeight / Scale);
            EXPECT_EQ(seen.height, OutputHeight - bar * Scale);
            std::ostringstream size;
            size << std::hex << std::setfill('0') << "\"WindowWidth\"=dword:" << std::setw(8) << OutputWidth
                 << "\n\"WindowHeight\"=dword:" << std::setw(8) << OutputHeight - bar * Scale << "\n";
            const std::string registry = ReadFile(registry_);
            const std::string sizes = size.str();
            EXPECT_NE(registry.find(sizes.substr(0, sizes.find('\n') + 1)), std::string::npos) << registry;
            EXPECT_NE(registry.find(sizes.substr(sizes.find('\n') + 1)), std::string::npos) << registry;
        }
        // weston fades the closed window out.
        ASSERT_TRUE(WaitFor([&] { return LookAtRoot(display_).width == 0; })) << "the window stayed";
    }
}

// libdecor's plugin asks the desktop's settings portal for the cursor
// theme as it starts; here the portal never answers. The window still
// opens within the reader's deadline for libdecor (without a title bar),
// a SIGTERM at any moment of the start ends the reader at once with its
// settings saved, and nothing it started is left running.
TEST_F(ReaderOnWeston, AStartHearsSigtermAndWaitsForNoSettingsPortalThatNeverAnswers)
{
    if (!HungPortalBus::Installed()) GTEST_SKIP() << "dbus-daemon is not installed (scripts/deps installs it)";
    start(1);
    if (HasFatalFailure() || IsSkipped()) return;
    HungPortalBus bus;
    std::string error;
    ASSERT_TRUE(bus.start(dir_, error)) << error;
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    // The deadline (2 s) and the rest of a start, with room for a busy
    // machine; far below D-Bus's 25 s.
    constexpr auto Prompt = 10s;
    // SIGTERM once the window shows, or as soon as the reader has its
    // handler for it, while its start waits for libdecor.
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "after the window shows" : "as soon as it catches SIGTERM");
        tavrel::test::wayland::WriteTestRegistry(registry_);
        fs::remove(log_);
        const auto begun = std::chrono::steady_clock::now();
        startReader({"--size", "240x320"});
        if (HasFatalFailure()) break;
        if (!shown) {
            // Its handler for SIGTERM is in place (it asks the windows to
            // close from the message loop); the start goes on.
            EXPECT_TRUE(WaitFor([&] { return CatchesSigterm(reader_); }, Prompt));
        } else {
            Seen seen;
            EXPECT_TRUE(WaitFor(
                [&] {
                    seen = LookAtRoot(display_);
                    return seen.width == 240 && seen.height == 320 && seen.dark > 0;
                },
                Prompt))
                << "no window within " << Prompt.count() << " s: " << seen.width << "x" << seen.height;
            EXPECT_LT(std::chrono::steady_clock::now() - begun, Prompt);
        }
        const auto signalled = std::chrono::steady_clock::now();
        kill(reader_, SIGTERM);
        int status = -1;
        const bool ended = WaitFor([&] { return waitpid(reader_, &status, WNOHANG) == reader_; }, Prompt);
        EXPECT_TRUE(ended) << "the reader did not end within " << Prompt.count() << " s of SIGTERM";
        if (!ended) break;
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, 5s);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_TRUE(settingsSaved()) << ReadFile(registry_);
        // Nothing of the reader's process group is left.
        EXPECT_TRUE(kill(-reader_, 0) != 0 && errno == ESRCH) << "a process of the reader's is still running";
        tavrel::test::ForgetChild(reader_);
        reader_ = -1;
        ASSERT_TRUE(WaitFor([&] { return LookAtRoot(display_).width == 0; })) << "the window stayed";
    }
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST_F(ReaderOnWeston, TakesKeysClicksAndWheelThroughTheCompositor)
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
    ASSERT_TRUE(pointerInto(seen.left + 120, seen.top + 100)) << "weston gave the reader no pointer";
    EXPECT_TRUE(Xdotool(display, {"key", "ctrl+d"}));
    EXPECT_TRUE(WaitFor([&] { return ReadFile(log_).find("dialog \"Choose Section\"\n") != std::string::npos; }))
        << "Ctrl+D opened no Index:\n"
        << ReadFile(log_);
    EXPECT_TRUE(Xdotool(display, {"key", "Escape"}));
    EXPECT_TRUE(WaitFor([&] { return ReadFile(log_).find("dialog \"Choose Section\" -> 2") != std::string::npos; }))
        << ReadFile(log_);

    // A click on the bar's Index button (the second after the menus, the
    // first of the arrows' neighbours) opens it again.
    auto opened = [&] {
        const std::string log = ReadFile(log_);
        size_t count = 0;
        for (size_t at = log.find("dialog \"Choose Section\"\n"); at != std::string::npos;
             at = log.find("dialog \"Choose Section\"\n", at + 1))
            ++count;
        return count;
    };
    EXPECT_TRUE(Xdotool(display, {"mousemove", std::to_string(seen.left + 131), std::to_string(seen.top + 13), "click", "1"}));
    EXPECT_TRUE(WaitFor([&] { return opened() == 2; })) << "the click opened no Index:\n" << ReadFile(log_);
    EXPECT_TRUE(Xdotool(display, {"key", "Escape"}));
    EXPECT_TRUE(WaitFor([&] {
        const std::string log = ReadFile(log_);
        return log.find("dialog \"Choose Section\" -> 2") != log.rfind("dialog \"Choose Section\" -> 2");
    })) << ReadFile(log_);
    EXPECT_TRUE(Xdotool(display, {"mousemove", std::to_string(seen.left + 120), std::to_string(seen.top + 100)}));

    // Two notches towards the user over the text: six rows.
    EXPECT_TRUE(Xdotool(display, {"click", "--repeat", "2", "5"}));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(Xdotool(display, {"key", "ctrl+q"}));
    EXPECT_EQ(waitForExit(), 0) << "Ctrl+Q did not end the reader";
    const std::string stored = ReadFile(registry_);
    EXPECT_NE(stored.find("\"LastPosition\"=dword:00000006"), std::string::npos) << "the wheel's six rows:\n" << stored;
}

// The window's pixels in weston's output, row by row.
std::vector<unsigned long> WindowPixels(Display* display, const Seen& seen)
{
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(display, DefaultRootWindow(display), seen.left, seen.top, static_cast<unsigned>(seen.width),
                              static_cast<unsigned>(seen.height), AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int y = 0; y < seen.height; ++y)
        for (int x = 0; x < seen.width; ++x) pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

// The window's pixels once they stay the same for a while; false when they
// kept changing.
bool SteadyPixels(Display* display, const Seen& seen, std::vector<unsigned long>& out)
{
    std::vector<unsigned long> last;
    return WaitFor([&] {
        out = WindowPixels(display, seen);
        const bool same = !out.empty() && out == last;
        last = out;
        if (!same) std::this_thread::sleep_for(100ms);
        return same;
    });
}

// The middle columns of what is drawn light on the title bar above the
// picture, left to right: the title's words, then the bar's buttons, the
// close button last.
std::vector<int> BarMarks(Display* display, const Seen& seen)
{
    std::vector<int> marks;
    if (seen.bar <= 0) return marks;
    XImage* image = XGetImage(display, DefaultRootWindow(display), seen.left, seen.top - seen.bar,
                              static_cast<unsigned>(seen.width), static_cast<unsigned>(seen.bar), AllPlanes, ZPixmap);
    if (!image) return marks;
    // Marks closer than this are one: the letters of a word, the strokes
    // of a button's symbol.
    constexpr int MarkGap = 8;
    int start = -1, end = -1;
    for (int x = 0; x < seen.width; ++x) {
        bool light = false;
        for (int y = 0; y < seen.bar && !light; ++y) light = !Dark(XGetPixel(image, x, y) & 0xFFFFFF);
        if (!light) continue;
        if (start >= 0 && x - end > MarkGap) {
            marks.push_back(seen.left + (start + end) / 2);
            start = -1;
        }
        if (start < 0) start = x;
        end = x;
    }
    if (start >= 0) marks.push_back(seen.left + (start + end) / 2);
    XDestroyImage(image);
    return marks;
}

// Each buffer is filled with only the parts that changed since it was last
// shown: paging down and back up again, through both buffers in turn,
// shows the first page exactly as it was.
TEST_F(ReaderOnWeston, PagingDownAndBackShowsTheSamePictureThroughBothBuffers)
{
    if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed (scripts/deps installs it)";
    start(1);
    if (HasFatalFailure() || IsSkipped()) return;
    startReader({"--size", "240x320"});
    const Seen seen = waitForWindow(240, 320);
    ASSERT_EQ(seen.width, 240);
    // The pointer at the window's bottom-left corner, over the commentary's
    // margin, where the key goes to the top pane still active.
    ASSERT_TRUE(pointerInto(seen.left + 2, seen.top + seen.height - 3)) << "weston gave the reader no pointer";
    std::vector<unsigned long> first;
    auto steady = [&](std::vector<unsigned long>& out) { return SteadyPixels(display_, seen, out); };
    ASSERT_TRUE(steady(first));
    const std::string display = xvfb_.name();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Xdotool(display, {"key", "Next"}));
        std::vector<unsigned long> paged;
        EXPECT_TRUE(WaitFor([&] { return WindowPixels(display_, seen) != first; })) << "Page Down changed nothing";
        ASSERT_TRUE(steady(paged));
        ASSERT_TRUE(Xdotool(display, {"key", "Prior"}));
        EXPECT_TRUE(WaitFor([&] { return WindowPixels(display_, seen) == first; }))
            << "Page Up did not bring the first picture back";
    }
    ASSERT_TRUE(Xdotool(display, {"key", "ctrl+q"}));
    EXPECT_EQ(waitForExit(), 0);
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

// The hand-over of a book goes over the reader's socket, so a Wayland
// window takes it as an X11 one does: a file that is not a pack is refused
// by the second start (exit 2) and changes nothing; a pack is taken (exit
// 0), and the running reader reads it from then on, so its place is stored
// under that book's own key when it closes.
TEST_F(ReaderOnWeston, ASecondStartHandsItsBookOverAndAFileThatIsNoPackIsRefused)
{
    start(1);
    if (HasFatalFailure() || IsSkipped()) return;
    startReader({"--size", "240x320"});
    ASSERT_EQ(waitForWindow(240, 320).width, 240);
    auto runPeer = [&](const std::vector<std::string>& args) {
        const pid_t peer = tavrel::test::StartReader(args, "", weston_.runtime(), -1, {}, weston_.socket());
        int status = -1;
        pid_t done = 0;
        WaitFor([&] { return (done = waitpid(peer, &status, WNOHANG)) != 0; });
        if (done != peer) {
            tavrel::test::EndChild(peer, 0ms, SIGKILL);
            return -1;
        }
        tavrel::test::ForgetChild(peer);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    };
    const std::string notes = (dir_ / "notes.tvb").string();
    std::ofstream(notes) << "not a book\n";
    EXPECT_EQ(runPeer({"--registry", registry_, notes}), 2);
    EXPECT_EQ(runPeer({"--registry", registry_, OTHER_BOOK_PACK}), 0);
    EXPECT_EQ(runPeer({"--send", "1023", "0", "0"}), 0);
    EXPECT_EQ(waitForExit(), 0);
    const std::string stored = ReadFile(registry_);
    EXPECT_NE(stored.find("\\Books\\"), std::string::npos) << "the book handed over was read and its place stored:\n" << stored;
}

TEST_F(ReaderOnWeston, CopyReadsBackThroughWlPasteByteForByte)
{
    if (access("/usr/bin/xdotool", X_OK) != 0 || access("/usr/bin/wl-paste", X_OK) != 0 || access("/usr/bin/wl-copy", X_OK) != 0)
        GTEST_SKIP() << "xdotool or wl-clipboard is not installed (scripts/deps installs them)";
    start(1);
    if (HasFatalFailure() || IsSkipped()) return;
    // What the reader copies of its first lesson, headless, from the same
    // settings: the document the compositor's clients must read.
    const std::string rtf = tavrel::test::wayland::HeadlessCopy(dir_, registry_);
    ASSERT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << rtf;

    startReader({"--size", "240x320"});
    const Seen seen = waitForWindow(240, 320);
    ASSERT_EQ(seen.width, 240);
    const std::string display = xvfb_.name();
    EXPECT_TRUE(Xdotool(display, {"mousemove", std::to_string(seen.left + 120), std::to_string(seen.top + 100)}));
    // Keys may come before weston gives the window the keyboard: again
    // until the copy is logged.
    EXPECT_TRUE(WaitFor([&] {
        Xdotool(display, {"key", "ctrl+a", "ctrl+c"});
        return ReadFile(log_).find("clipboard \"Rich Text Format\"") != std::string::npos;
    })) << ReadFile(log_);

    tavrel::test::wayland::ExpectCopyReadsBack(weston_.runtime(), weston_.socket(), rtf);
}

TEST_F(ReaderOnWeston, FullScreenCoversTheOutputAndGivesTheSizeBack)
{
    if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed (scripts/deps installs it)";
    start(1);
    if (HasFatalFailure() || IsSkipped()) return;
    startReader({"--size", "240x320"});
    const Seen seen = waitForWindow(240, 320);
    ASSERT_EQ(seen.width, 240);
    const std::string display = xvfb_.name();
    EXPECT_TRUE(Xdotool(display, {"mousemove", std::to_string(seen.left + 120), std::to_string(seen.top + 100)}));
    // weston configures the window to its output; the reader draws all of
    // it (the pointer's corner aside).
    Seen full;
    EXPECT_TRUE(WaitFor([&] {
        Xdotool(display, {"key", "F11"});
        return WaitFor(
            [&] {
                full = LookAtRoot(display_);
                return full.width == OutputWidth && full.height == OutputHeight;
            },
            2s);
    })) << "full screen shows "
        << full.width << "x" << full.height;
    EXPECT_GT(full.white, OutputWidth * OutputHeight / 4);
    // The title bar is away in full screen, and back after it.
    EXPECT_EQ(full.bar, 0);
    Xdotool(display, {"key", "Escape"});
    Seen back;
    EXPECT_TRUE(WaitFor([&] {
        back = LookAtRoot(display_);
        return back.width == 240 && back.height == 320;
    })) << "the window did not get its size back";
    EXPECT_EQ(back.bar, seen.bar);
    EXPECT_GT(back.bar, 0);
    kill(reader_, SIGTERM);
    EXPECT_EQ(waitForExit(), 0);
}

// wl-copy holds the clipboard before the reader starts (so that the reader
// has the keyboard, and the selection with it, from the start: wl-clipboard's
// own surfaces take the keyboard for a moment, and weston does not give it
// back); Append adds the lesson to wl-copy's document, or keeps wl-copy's
// plain text as the first paragraph of a new document.
class AppendOnWeston : public ReaderOnWeston {
protected:
    // wl-copy copies data as type; the reader appends its first lesson. The
    // document and the plain text the reader offers then.
    std::pair<std::string, std::string> appendAfterWlCopy(const std::string& type, const std::string& data)
    {
        const std::string theirs = (dir_ / "theirs.data").string();
        std::ofstream(theirs) << data;
        const pid_t copier = tavrel::test::SpawnChild([&] {
            const int fd = open(theirs.c_str(), O_RDONLY);
            dup2(fd, 0);
            setenv("XDG_RUNTIME_DIR", weston_.runtime().c_str(), 1);
            setenv("WAYLAND_DISPLAY", weston_.socket().c_str(), 1);
            execlp("wl-copy", "wl-copy", "--foreground", "--type", type.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        });
        EXPECT_GT(copier, 0);
        auto paste = [&](const std::string& pasted) {
            return RunOnWayland(weston_.runtime(), weston_.socket(), {"wl-paste", "--no-newline", "--type", pasted});
        };
        EXPECT_TRUE(WaitFor([&] { return paste(type) == data; })) << "wl-copy took no clipboard";

        startReader({"--size", "240x320"});
        const Seen seen = waitForWindow(240, 320);
        EXPECT_EQ(seen.width, 240);
        const std::string display = xvfb_.name();
        EXPECT_TRUE(Xdotool(display, {"mousemove", std::to_string(seen.left + 120), std::to_string(seen.top + 100)}));
        EXPECT_TRUE(WaitFor([&] {
            Xdotool(display, {"key", "ctrl+e"});
            return WaitFor([&] { return ReadFile(log_).find("clipboard \"Rich Text Format\"") != std::string::npos; }, 1s);
        })) << ReadFile(log_);
        std::pair<std::string, std::string> offered{paste("text/rtf"), paste("text/plain;charset=utf-8")};
        if (copier > 0) tavrel::test::EndChild(copier, 0ms, SIGKILL);
        return offered;
    }

    static bool ToolsMissing()
    {
        return access("/usr/bin/xdotool", X_OK) != 0 || access("/usr/bin/wl-paste", X_OK) != 0 ||
               access("/usr/bin/wl-copy", X_OK) != 0;
    }
};

TEST_F(AppendOnWeston, AppendFollowsWhatWlCopyCopied)
{
    if (ToolsMissing()) GTEST_SKIP() << "xdotool or wl-clipboard is not installed (scripts/deps installs them)";
    start(1);
    if (HasFatalFailure() || IsSkipped()) return;
    const auto [appended, text] = appendAfterWlCopy("text/rtf", "{\\rtf1 abc}\r\n");
    EXPECT_EQ(appended.rfind("{\\rtf1 abc\\", 0), 0u) << "Append did not follow wl-copy's document:\n" << appended;
    EXPECT_GT(appended.size(), 2000u);
    EXPECT_EQ(appended.substr(appended.size() - 3), "}\r\n");
}

TEST_F(AppendOnWeston, AppendKeepsWhatWlCopyCopiedAsPlainText)
{
    if (ToolsMissing()) GTEST_SKIP() << "xdotool or wl-clipboard is not installed (scripts/deps installs them)";
    start(1);
    if (HasFatalFailure() || IsSkipped()) return;
    const auto [appended, text] = appendAfterWlCopy("text/plain;charset=utf-8", "abc def");
    EXPECT_EQ(appended.rfind("{\\rtf1\\ansi", 0), 0u) << appended;
    EXPECT_NE(appended.find("\\uc0\r\nabc def\\par\\par\r\n\\qc\\cf2"), std::string::npos)
        << "wl-copy's text is not the document's first paragraph:\n"
        << appended.substr(0, 400);
    EXPECT_EQ(appended.substr(appended.size() - 3), "}\r\n");
    EXPECT_EQ(text.rfind("abc def\n*  *  *  *  *\n\n", 0), 0u) << text.substr(0, 200);
    EXPECT_NE(text.find("\xD7\xA1\xD7\xA4\xD7\xA8"), std::string::npos) << "the book's first word";
}

// weston, as GNOME's compositor, draws no decorations: libdecor's plugin
// draws a title bar above the reader's picture, which is the same picture
// as in a window without one (as libdecor leaves it without a plugin).
TEST_F(ReaderOnWeston, HasATitleBarAboveTheSamePictureWhereTheCompositorDrawsNone)
{
    start(1);
    if (HasFatalFailure() || IsSkipped()) return;
    const std::string noPlugins = (dir_ / "no-plugins").string();
    fs::create_directories(noPlugins);
    setenv("LIBDECOR_PLUGIN_DIR", noPlugins.c_str(), 1);
    startReader({"--size", "240x320"});
    unsetenv("LIBDECOR_PLUGIN_DIR");
    const Seen bare = waitForWindow(240, 320);
    ASSERT_EQ(bare.width, 240) << ReadFile(errors_);
    EXPECT_EQ(bare.height, 320);
    EXPECT_EQ(bare.bar, 0);
    std::vector<unsigned long> plain;
    ASSERT_TRUE(SteadyPixels(display_, bare, plain));
    kill(reader_, SIGTERM);
    ASSERT_EQ(waitForExit(), 0);
    // weston fades the closed window out.
    ASSERT_TRUE(WaitFor([&] { return LookAtRoot(display_).width == 0; })) << "the window stayed";

    log_ = (dir_ / "framed.txt").string();
    startReader({"--size", "240x320"});
    const Seen framed = waitForWindow(240, 320);
    ASSERT_EQ(framed.width, 240);
    EXPECT_EQ(framed.height, 320);
    // A band of one colour, of a title bar's height, wholly in the output.
    EXPECT_GE(framed.bar, 16);
    EXPECT_LE(framed.bar, 48);
    EXPECT_GT(framed.top - framed.bar, 0);
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), framed.left, framed.top - framed.bar, 240,
                              static_cast<unsigned>(framed.bar + 1), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    const unsigned long barColour = CommonColour(image, 0, 0, 240).first;
    for (int y = 1; y < framed.bar; ++y) EXPECT_EQ(CommonColour(image, y, 0, 240).first, barColour) << "row " << y;
    EXPECT_NE(CommonColour(image, framed.bar, 0, 240).first, barColour) << "the picture's first row";
    XDestroyImage(image);
    std::vector<unsigned long> picture;
    ASSERT_TRUE(SteadyPixels(display_, framed, picture));
    EXPECT_TRUE(picture == plain) << "the picture under the title bar differs from the one without it";
    // The window's geometry is the bar and the picture.
    EXPECT_NE(ReadFile(errors_).find(".set_window_geometry(0, -" + std::to_string(framed.bar) + ", 240, " +
                                     std::to_string(320 + framed.bar) + ")"),
              std::string::npos)
        << ReadFile(errors_);
    kill(reader_, SIGTERM);
    EXPECT_EQ(waitForExit(), 0);
}

TEST_F(ReaderOnWeston, TheTitleBarsCloseButtonEndsItWithItsSettingsSaved)
{
    if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed (scripts/deps installs it)";
    start(1);
    if (HasFatalFailure() || IsSkipped()) return;
    startReader({"--size", "240x320"});
    const Seen seen = waitForWindow(240, 320);
    ASSERT_EQ(seen.width, 240);
    ASSERT_GT(seen.bar, 0);
    const std::vector<int> marks = BarMarks(display_, seen);
    ASSERT_GE(marks.size(), 3u) << "no title and buttons on the bar";
    ASSERT_TRUE(pointerInto(marks.back(), seen.top - seen.bar / 2)) << "weston gave the reader no pointer";
    EXPECT_TRUE(Xdotool(xvfb_.name(), {"click", "1"}));
    EXPECT_EQ(waitForExit(), 0) << "the close button did not end the reader";
    EXPECT_TRUE(settingsSaved()) << ReadFile(registry_);
}

// The bar's maximise button maximises the window, its picture then all of
// the output below the bar; the same button gives the size back, and a
// double click on the bar maximises it again.
// The window is made while the reader starts (libdecor starts on a thread
// of its own): a window stored maximised or full screen still opens so,
// drawn for the size weston gives it, and keeps what was stored.
TEST_F(ReaderOnWeston, AStoredMaximisedOrFullScreenWindowOpensSoAndDrawnForItsSize)
{
    start(1);
    if (HasFatalFailure() || IsSkipped()) return;
    struct Case {
        const char* what;
        const char* stored;  // added to the settings
        bool bar;            // the title bar shows
    };
    const Case cases[] = {
        {"maximised",
         "\"WindowLeft\"=dword:00000020\n\"WindowTop\"=dword:00000020\n\"WindowWidth\"=dword:0000012c\n"
         "\"WindowHeight\"=dword:00000190\n\"WindowMaximized\"=dword:00000001\n",
         true},
        {"full screen", "\n[HKEY_CURRENT_USER\\Software\\Quillmark]\n\"FullScreen\"=dword:00000001\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tavrel::test::wayland::WriteTestRegistry(registry_);
        std::ofstream(registry_, std::ios::app) << c.stored;
        startReader({});
        if (HasFatalFailure()) return;
        Seen seen;
        EXPECT_TRUE(WaitFor([&] {
            seen = LookAtRoot(display_);
            const int bar = c.bar ? seen.bar : 0;
            return seen.width == OutputWidth && (seen.bar > 0) == c.bar && seen.top == bar && seen.height == OutputHeight - bar &&
                   seen.white > OutputWidth * (OutputHeight - bar) / 4;
        })) << "the window shows "
            << seen.width << "x" << seen.height << "+" << seen.left << "+" << seen.top << " under a bar of " << seen.bar << ", "
            << seen.white << " white";
        // The first buffer the reader's own surface (its first) took was
        // already of that size: the picture drawn for the stored size never
        // showed.
        const std::string requests = ReadFile(errors_);
        std::smatch surface;
        ASSERT_TRUE(std::regex_search(requests, surface, std::regex("create_surface\\(new id wl_surface@([0-9]+)\\)")));
        std::smatch attach;
        ASSERT_TRUE(
            std::regex_search(requests, attach, std::regex("wl_surface@" + surface[1].str() + "\\.attach\\(wl_buffer@([0-9]+),")))
            << "the reader's surface took no buffer";
        std::smatch created;
        ASSERT_TRUE(std::regex_search(
            requests, created, std::regex("create_buffer\\(new id wl_buffer@" + attach[1].str() + ", 0, ([0-9]+), ([0-9]+),")));
        EXPECT_EQ(std::stoi(created[1]), OutputWidth);
        EXPECT_EQ(std::stoi(created[2]), OutputHeight - (c.bar ? seen.bar : 0));
        kill(reader_, SIGTERM);
        EXPECT_EQ(waitForExit(), 0);
        const std::string stored = ReadFile(registry_);
        EXPECT_NE(stored.find(c.bar ? "\"WindowMaximized\"=dword:00000001" : "\"FullScreen\"=dword:00000001"), std::string::npos)
            << stored;
    }
}

TEST_F(ReaderOnWeston, MaximisesThroughTheTitleBarAndBack)
{
    if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed (scripts/deps installs it)";
    start(1);
    if (HasFatalFailure() || IsSkipped()) return;
    startReader({"--size", "240x320"});
    const Seen seen = waitForWindow(240, 320);
    ASSERT_EQ(seen.width, 240);
    ASSERT_GT(seen.bar, 0);
    const std::string display = xvfb_.name();
    auto maximised = [&](Seen& big) {
        return WaitFor([&] {
            big = LookAtRoot(display_);
            return big.width == OutputWidth && big.top == seen.bar && big.height == OutputHeight - seen.bar;
        });
    };
    // The maximise button's place from the window's right edge, found
    // while the pointer is away from the bar: a button under the pointer is
    // drawn dark on a colour of its own.
    const std::vector<int> marks = BarMarks(display_, seen);
    ASSERT_GE(marks.size(), 3u) << "no title and buttons on the bar";
    const int fromRight = seen.left + seen.width - marks[marks.size() - 2];
    ASSERT_TRUE(pointerInto(seen.left + seen.width - fromRight, seen.top - seen.bar / 2)) << "weston gave the reader no pointer";
    EXPECT_TRUE(Xdotool(display, {"click", "1"}));
    Seen big;
    EXPECT_TRUE(maximised(big)) << "the maximised window shows " << big.width << "x" << big.height << "+" << big.left << "+"
                                << big.top << " under a bar of " << big.bar;
    EXPECT_GT(big.white, OutputWidth * (OutputHeight - seen.bar) / 4);

    EXPECT_TRUE(Xdotool(
        display, {"mousemove", std::to_string(big.left + big.width - fromRight), std::to_string(big.bar / 2), "click", "1"}));
    Seen back;
    EXPECT_TRUE(WaitFor([&] {
        back = LookAtRoot(display_);
        return back.width == 240 && back.height == 320 && back.bar == seen.bar;
    })) << "the window did not get its size back: "
        << back.width << "x" << back.height;

    EXPECT_TRUE(Xdotool(display, {"mousemove", std::to_string(back.left + 8), std::to_string(back.top - back.bar / 2), "click",
                                  "--repeat", "2", "--delay", "80", "1"}));
    EXPECT_TRUE(maximised(big)) << "a double click on the bar did not maximise the window";
    // The clicks were the bar's alone: none reached the reader's picture
    // (its tool bar under the bar opens a dialog).
    EXPECT_EQ(ReadFile(log_).find("dialog"), std::string::npos) << ReadFile(log_);
    kill(reader_, SIGTERM);
    EXPECT_EQ(waitForExit(), 0);
}

}  // namespace
