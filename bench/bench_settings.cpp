// The exit's save of the settings on a real registry file in a temporary
// folder: SaveSettings as it is, and beside it, in the same run, the same
// values written with one atomic rewrite of the file each, as every save
// did before the registry kept the changes to an open key until it is
// closed. Their ratio is the gain; both are dominated by fsync, so run them
// on the disk the settings live on (TMPDIR).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "chooser/bookmarks.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "registry/registry_path.h"
#include "shell/settings.h"
#include "state/app_state.h"
#include "state/pane_state.h"
#include "state/registry_values.h"

namespace {

class SettingsFile {
public:
    SettingsFile()
    {
        dir_ = std::filesystem::temp_directory_path() / ("tavrel-bench-settings-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        Registry_SetPath(dir_ + "/registry.reg");
        Platform_StartHeadless(240, 320);
    }
    ~SettingsFile()
    {
        Platform_Stop();
        Registry_SetPath("");
        std::filesystem::remove_all(dir_);
    }

private:
    std::string dir_;
};

// Reads the settings, then changes every value the exit saves, to one of two
// sets in turn, so that every save really rewrites the file.
void LoadAndChange(int turn)
{
    LoadSettings();
    const char16_t* face = turn % 2 ? u"David CLM" : u"Taamey Frank CLM";
    int i = 0;
    for (; face[i]; ++i) appState.font.faceName[i] = face[i];
    appState.font.faceName[i] = 0;
    appState.font.size = turn % 2 ? 18 : 20;
    appState.font.FontAsciiBase = turn % 2 ? 224 : 1488;
    appState.Flags = DefaultFlags ^ (turn % 2 ? FlagReverse : 0);
    appState.Lesson = static_cast<uint16_t>(turn % 2 ? 7 : 8);
    std::strcpy(appState.searchString, turn % 2 ? "abc" : "xyz");
    paneState.BottomSection = turn % 2 ? 13 : 23;
    auto* marks = static_cast<uint16_t*>(std::malloc(3 * sizeof(uint16_t)));
    marks[0] = static_cast<uint16_t>(turn % 2 ? 7 : 9), marks[1] = 3, marks[2] = 0;
    std::free(appState.bookmarks);
    appState.bookmarks = marks;
    appState.bookmarkCount = 2;
}

void DrainQuit()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) { }
}

void BM_ExitSave(benchmark::State& state)
{
    SettingsFile file;
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LoadAndChange(turn++);
        state.ResumeTiming();
        SaveSettings();
        state.PauseTiming();
        DrainQuit();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExitSave)->Unit(benchmark::kMillisecond);

// The same values, each in a rewrite of its own.
void BM_ExitSaveOneRewritePerValue(benchmark::State& state)
{
    SettingsFile file;
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LoadAndChange(turn++);
        state.ResumeTiming();
        WriteSettingBytes(u"SearchString", appState.searchString);
        WriteSettingString(u"FontName", appState.font.faceName);
        WriteSetting(u"FontSize", static_cast<uint32_t>(appState.font.size));
        WriteSetting(u"FontAsciiBase", static_cast<uint32_t>(appState.font.FontAsciiBase));
        WriteSetting(u"Flags", appState.Flags);
        WriteSetting(u"Lesson", appState.Lesson);
        WriteSetting(u"BottomSection", static_cast<uint32_t>(paneState.BottomSection));
        Bookmarks_Save();
        state.PauseTiming();
        // What SaveSettings releases besides.
        SaveSettings();
        DrainQuit();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExitSaveOneRewritePerValue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
