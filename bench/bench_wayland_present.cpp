// The Wayland screen's present of a whole 1920 x 1080 frame, as after a page
// turn that changed every pixel, in a window of weston nested in Xvfb: the
// copy into a free shared-memory buffer, its commit, and the event loop's
// turn that takes the compositor's releases. A frame at 60 Hz is 16.7 ms.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "backend/wayland/wayland_screen.h"
#include "support/weston_server.h"
#include "support/xvfb_server.h"

namespace {

void WholeFramePresent(benchmark::State& state)
{
    constexpr int Width = 1920;
    constexpr int Height = 1080;
    tavrel::test::XvfbServer server;
    tavrel::test::WestonServer weston;
    std::string error;
    const std::string xvfb = tavrel::test::FindXvfb();
    if (xvfb.empty() || !server.start(xvfb, error, "1920x1080x24") || !tavrel::test::WestonServer::Installed() ||
        !weston.start(server.name(), Width, Height, 1, error)) {
        state.SkipWithError(("no Xvfb or weston: " + error).c_str());
        return;
    }
    setenv("XDG_RUNTIME_DIR", weston.runtime().c_str(), 1);
    setenv("WAYLAND_DISPLAY", weston.socket().c_str(), 1);
    platform::backend::ScreenOptions options;
    options.width = Width;
    options.height = Height;
    options.scale = 1;
    options.title = u"present";
    auto screen = platform::backend::CreateWaylandScreen(options, error);
    if (!screen) {
        state.SkipWithError(error.c_str());
        return;
    }
    screen->pump(false);
    uint32_t colour = 0x00FFFFFF;
    const size_t pixels = static_cast<size_t>(screen->deviceWidth()) * static_cast<size_t>(screen->deviceHeight());
    for (auto _ : state) {
        // The page turn's drawing is not the present's.
        colour ^= 0x00F0F0F0;
        std::fill(screen->pixels(), screen->pixels() + pixels, colour);
        const auto start = std::chrono::steady_clock::now();
        screen->present(0, 0, screen->deviceWidth(), screen->deviceHeight());
        screen->pump(false);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    screen.reset();
    unsetenv("WAYLAND_DISPLAY");
}

BENCHMARK(WholeFramePresent)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
