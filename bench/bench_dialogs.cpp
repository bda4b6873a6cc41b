// The font chooser at 480 x 640 with the fonts installed on this machine:
// opening it (enumerate the families, fill both lists, lay out, first paint,
// close), and giving both panes a new face after OK (new fonts, layout of
// both lessons, paint). Each runs inside a live reader whose input has
// ended, so a dialog closes as soon as it has been shown and painted.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "dialogs/font_dialog.h"
#include "live_reader.h"
#include "platform/entry.h"
#include "reader/reading_window.h"
#include "registry/registry_path.h"
#include "state/app_state.h"
#include "support/reader_run.h"

namespace {

void WithReader(const std::function<void()>& body) { WithLiveReader(body, u"Taamey Frank CLM", 20, 480, 640); }

void BM_OpenFontChooser(benchmark::State& state)
{
    WithReader([&] {
        int families = 0;
        for (auto _ : state) {
            FontSpec spec = appState.font;
            FontDialog_Open(appState.mainWindow, &spec);
        }
        EnumFontFamiliesW(
            nullptr, nullptr,
            [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM p) {
                ++*reinterpret_cast<int*>(p);
                return 1;
            },
            reinterpret_cast<LPARAM>(&families));
        state.counters["families"] = families;
    });
}
BENCHMARK(BM_OpenFontChooser)->Unit(benchmark::kMillisecond);

void BM_ApplyNewFaceToPanes(benchmark::State& state)
{
    WithReader([&] {
        const char16_t* faces[] = {u"David CLM", u"Taamey Frank CLM"};
        int turn = 0;
        for (auto _ : state) {
            const char16_t* face = faces[turn++ % 2];
            int i = 0;
            for (; face[i]; ++i) appState.font.faceName[i] = face[i];
            appState.font.faceName[i] = 0;
            ApplyFontToPanes(appState.mainWindow);
        }
    });
}
BENCHMARK(BM_ApplyNewFaceToPanes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
