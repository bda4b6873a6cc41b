// Runs a benchmark's body inside a live reader on the built-in book: a
// private settings file with the given face and size, the reader started on a
// step-fed headless screen (at a scale factor when given), the body run once
// the first frame is painted.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/entry.h"
#include "platform/runtime.h"
#include "registry/registry_path.h"
#include "support/reader_run.h"

// Runs the body inside a live reader on the given headless screen.
inline void WithLiveReader(const std::function<void()>& body, const char16_t* face, uint32_t size,
                           std::unique_ptr<platform::backend::HeadlessScreen> screen)
{
    const std::string dir = std::filesystem::temp_directory_path() / ("tavrel-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    Registry_SetPath(dir + "/registry.reg");
    PutSettingString(u"FontName", face);
    PutSettingDword(u"FontSize", size);
    char error[256];
    Platform_InstallBookPack(EmbeddedBookPack, EmbeddedBookPackSize, error, sizeof error);
    // Log lines (message boxes, dialogs) go nowhere while measuring.
    Platform_SetLogSink([](const char*, void*) {}, nullptr);
    StepSource steps;
    steps.pending.push_back(body);
    RunReader(steps, std::move(screen));
    Platform_SetLogSink(nullptr, nullptr);
    std::filesystem::remove_all(dir);
}

// The same on a headless screen of width x height logical pixels at the scale.
inline void WithLiveReader(const std::function<void()>& body, const char16_t* face, uint32_t size, int width, int height,
                           double scale = 1.0)
{
    WithLiveReader(body, face, size,
                   std::make_unique<platform::backend::HeadlessScreen>(
                       platform::backend::ScreenOptions{width, height, 1, ProgramTitle, scale, scale == 1.0 ? "" : "--scale"}));
}
