// The font chooser at 480 x 640 with the fonts installed on this machine:
// opening it (enumerate the families, fill both lists, lay out, first paint,
// close), and giving both panes a new face after OK (new fonts, layout of
// both lessons, paint). The opening is measured three ways in one run: on
// a 1920 x 1080 desktop with the face list of pointed families and the
// sentence preview, the same with "All Fonts" (a stored face without
// points opens it so), and on the handheld's 240 x 320, which lists every
// family and previews the bare letters; the first against the last is the
// cost of the filter and the sentence. A 60 Hz frame is 16.7 ms. Each runs inside a live reader whose input has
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

// How the chooser opens: on which screen, on which stored face.
struct ChooserOpening {
    const char16_t* face;
    int width;
    int height;
};
constexpr ChooserOpening Openings[] = {
    {u"Taamey Frank CLM", 1920, 1080},  // pointed families, sentence preview
    {u"DejaVu Serif", 1920, 1080},      // "All Fonts" (no Hebrew in it)
    {u"Taamey Frank CLM", 240, 320},    // the handheld's list and letters
};

void BM_OpenFontChooser(benchmark::State& state)
{
    const ChooserOpening& opening = Openings[state.range(0)];
    WithLiveReader(
        [&] {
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
        },
        opening.face, 20, opening.width, opening.height);
}
BENCHMARK(BM_OpenFontChooser)->ArgName("opening")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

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
