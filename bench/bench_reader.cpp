// The reading window at 480 x 640 with a real Hebrew face and the embedded
// book: a tap that pages the top pane, and Next Article (unpack two lessons,
// lay out both panes, paint). Each benchmark runs inside a live reader: the
// timing loop is the reader's first input step.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "backend/headless/headless_screen.h"
#include "content/lesson_navigation.h"
#include "platform/entry.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "reader/paging.h"
#include "reader/pane_state.h"
#include "registry/registry_path.h"
#include "shell/app_state.h"
#include "shell/registry_values.h"
#include "startup/runtime.h"
#include "view/text_view.h"

namespace {

// Runs body once the reader has painted its first frame.
void WithReader(const std::function<void()>& body)
{
    const std::string dir = std::filesystem::temp_directory_path() / ("tavrel-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    Registry_SetPath(dir + "/registry.reg");
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, ApplicationKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    const std::u16string face = u"Taamey Frank CLM";
    RegSetValueExW(key, u"FontName", 0, REG_SZ, reinterpret_cast<const BYTE*>(face.c_str()),
                   static_cast<DWORD>((face.size() + 1) * 2));
    const DWORD size = 20;
    RegSetValueExW(key, u"FontSize", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&size), 4);
    RegCloseKey(key);
    char error[256];
    Platform_InstallBookPack(EmbeddedBookPack, EmbeddedBookPackSize, error, sizeof error);

    auto screen = std::make_unique<platform::backend::HeadlessScreen>(
        platform::backend::ScreenOptions{480, 640, 1, ProgramTitle});
    bool ran = false;
    screen->setInputSource([&] {
        if (ran) return false;
        ran = true;
        body();
        return true;
    });
    platform::startup::StartScreen(std::move(screen));
    std::u16string commandLine;
    WinMain(Platform_ModuleInstance(), nullptr, commandLine.data(), SW_SHOW);
    Platform_Stop();
    UnregisterClassW(AppTitle, nullptr);
    std::filesystem::remove_all(dir);
}

void BM_TapPagesTopPane(benchmark::State& state)
{
    WithReader([&] {
        TextView* top = appState.topView;
        const int x = top->x + top->width / 2;
        const int lower = top->y + top->height * 3 / 4, upper = top->y + top->height / 4;
        bool forward = true;
        for (auto _ : state) {
            // Forward and back in turn, so every tap really pages and paints.
            OnTap(appState.mainWindow, 0, MAKELPARAM(x, forward ? lower : upper));
            forward = !forward;
        }
    });
}
BENCHMARK(BM_TapPagesTopPane)->Unit(benchmark::kMicrosecond);

void BM_NextArticle(benchmark::State& state)
{
    WithReader([&] {
        for (auto _ : state) NextArticle(appState.mainWindow);
    });
}
BENCHMARK(BM_NextArticle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
