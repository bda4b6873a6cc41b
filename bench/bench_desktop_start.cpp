// A first start on the desktop: from exec of the tavrel process to its window
// mapped and viewable on a private Xvfb server, with openbox managing the
// window and without a window manager; and from exec to its first frame
// shown, in an X11 window on Xvfb and in a Wayland window of weston nested
// in Xvfb, both seen the same way: the reader's white paper in the X
// server's root. Each run starts with a fresh registry (a true first start,
// whose font dialog opens after the window shows) and ends the reader with
// SIGTERM outside the measured time.
#include <benchmark/benchmark.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "support/reader_process.h"
#include "support/weston_server.h"
#include "support/window_manager.h"
#include "support/x11_windows.h"
#include "support/xvfb_server.h"

namespace {

void FirstStartToMappedWindow(benchmark::State& state, bool managed)
{
    tavrel::test::XvfbServer server;
    tavrel::test::WindowManager manager;
    std::string error;
    const std::string xvfb = tavrel::test::FindXvfb();
    if (xvfb.empty() || !server.start(xvfb, error)) {
        state.SkipWithError("no Xvfb");
        return;
    }
    if (managed && !manager.start(server.name(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Display* display = XOpenDisplay(server.name().c_str());
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tavrel-bench-start-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string registry = (dir / "registry.reg").string();
    // A runtime folder of its own: no claim of another reader is in the way.
    const std::string runtime = (dir / "runtime").string();
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);

    for (auto _ : state) {
        std::filesystem::remove(registry);
        const auto start = std::chrono::steady_clock::now();
        const pid_t reader = tavrel::test::StartReader({"--registry", registry, "--log", "/dev/null"}, server.name(), runtime);
        bool shown = false;
        const auto deadline = start + std::chrono::seconds(10);
        while (!shown && std::chrono::steady_clock::now() < deadline) {
            shown = tavrel::test::ShowsWindow(display, reader);
            if (!shown) std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // The reader and whatever it started, by its process group.
        tavrel::test::EndChild(reader, std::chrono::seconds(5));
        if (!shown) {
            state.SkipWithError("the window did not appear");
            break;
        }
    }
    XCloseDisplay(display);
    std::filesystem::remove_all(dir);
}

// The white pixels the root shows in its top left width x height.
long WhitePixels(Display* display, int width, int height)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return 0;
    long white = 0;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image->data + static_cast<size_t>(y) * image->bytes_per_line);
        for (int x = 0; x < width; ++x) white += (row[x] & 0xFFFFFF) == 0xFFFFFF;
    }
    XDestroyImage(image);
    return white;
}

// Waits for the next DamageNotify; false when none came before the deadline.
bool WaitForDamage(Display* display, int damageEvent, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damageEvent + XDamageNotify) return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()) + 1);
    }
}

// From exec to the first frame: a quarter of the reader's 240 x 320 window
// white in the root, on X11 straight on Xvfb, or in weston's output.
void FirstStartToFirstFrame(benchmark::State& state, bool wayland)
{
    constexpr int Width = 1024;
    constexpr int Height = 768;
    // A quarter of the 240 x 320 window white: its first frame shows.
    constexpr long ShownWhite = 240 * 320 / 4;
    tavrel::test::XvfbServer server;
    tavrel::test::WestonServer weston;
    std::string error;
    const std::string xvfb = tavrel::test::FindXvfb();
    if (xvfb.empty() || !server.start(xvfb, error, "1024x768x24")) {
        state.SkipWithError("no Xvfb");
        return;
    }
    if (wayland && (!tavrel::test::WestonServer::Installed() || !weston.start(server.name(), Width, Height, 1, error))) {
        state.SkipWithError(("no weston: " + error).c_str());
        return;
    }
    Display* display = XOpenDisplay(server.name().c_str());
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tavrel-bench-frame-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string registry = (dir / "registry.reg").string();
    const std::string runtime = (dir / "runtime").string();
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    // weston's output painted before the first run.
    for (int i = 0; wayland && i < 500; ++i) {
        XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, 1, 1, AllPlanes, ZPixmap);
        const bool painted = image && (XGetPixel(image, 0, 0) & 0xFFFFFF) == tavrel::test::WestonBackground;
        if (image) XDestroyImage(image);
        if (painted) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // Damage on the root reports what is drawn in any window on it: the
    // root is read after each drawing, not polled, so that the measure takes
    // no processor time from the programs it measures.
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        state.SkipWithError("the server offers no DAMAGE");
        XCloseDisplay(display);
        std::filesystem::remove_all(dir);
        return;
    }
    const Damage damage = XDamageCreate(display, DefaultRootWindow(display), XDamageReportNonEmpty);

    for (auto _ : state) {
        std::filesystem::remove(registry);
        XDamageSubtract(display, damage, None, None);
        XSync(display, False);
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
        const auto start = std::chrono::steady_clock::now();
        const pid_t reader = wayland
                                 ? tavrel::test::StartReader({"--size", "240x320", "--registry", registry, "--log", "/dev/null"},
                                                             "", weston.runtime(), -1, {}, weston.socket())
                                 : tavrel::test::StartReader({"--size", "240x320", "--registry", registry, "--log", "/dev/null"},
                                                             server.name(), runtime);
        bool shown = false;
        const auto deadline = start + std::chrono::seconds(10);
        while (!shown && std::chrono::steady_clock::now() < deadline) {
            // The root is read again only once something was drawn on it.
            if (!WaitForDamage(display, damageEvent, deadline)) break;
            XDamageSubtract(display, damage, None, None);
            shown = WhitePixels(display, Width, Height) > ShownWhite;
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        tavrel::test::EndChild(reader, std::chrono::seconds(5));
        // The window gone from the root before the next run (weston's
        // pointer, drawn in white, stays).
        for (int i = 0; i < 500 && WhitePixels(display, Width, Height) > ShownWhite; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (!shown) {
            state.SkipWithError("the first frame did not show");
            break;
        }
    }
    XDamageDestroy(display, damage);
    XCloseDisplay(display);
    std::filesystem::remove_all(dir);
}

BENCHMARK_CAPTURE(FirstStartToFirstFrame, x11_on_xvfb, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstStartToFirstFrame, wayland_on_weston, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstStartToMappedWindow, without_window_manager, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstStartToMappedWindow, with_openbox, true)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
