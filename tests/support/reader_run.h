// Runs the whole reader in-process on a step-fed headless screen, and writes
// settings as another program would before a run. Header-only: users link
// the reader (tavrel_program).
#pragma once

#include <cstdint>
#include <string>

#include "platform/entry.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "state/app_state.h"
#include "state/registry_values.h"
#include "support/step_screen.h"

// Runs WinMain on a headless screen of the caller's (one that records what
// is presented, say) until the reader ends; returns its exit code. Every
// step runs when the reader waits for input; when they run out, the reader
// closes.
inline int RunReader(StepSource& steps, std::unique_ptr<platform::backend::HeadlessScreen> screen)
{
    if (!StartStepScreen(steps, std::move(screen))) return -1;
    std::u16string commandLine;
    const int code = WinMain(Platform_ModuleInstance(), nullptr, commandLine.data(), SW_SHOW);
    Platform_Stop();
    UnregisterClassW(AppTitle, nullptr);
    return code;
}

// The same on a headless screen of width x height logical pixels at the
// scale.
inline int RunReader(StepSource& steps, int width = 240, int height = 320, double scale = 1.0)
{
    return RunReader(steps, std::make_unique<platform::backend::HeadlessScreen>(platform::backend::ScreenOptions{
                                width, height, 1, ProgramTitle, scale, scale == 1.0 ? "" : "--scale"}));
}

// Writes a value of the application key (or of the shared key of switches).
inline bool PutSetting(LPCWSTR name, DWORD type, const void* data, DWORD size, bool sharedKey = false)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, sharedKey ? SharedKey : ApplicationKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const bool ok = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
    return RegCloseKey(key) == ERROR_SUCCESS && ok;
}

inline bool PutSettingDword(LPCWSTR name, uint32_t value, bool sharedKey = false)
{
    return PutSetting(name, REG_DWORD, &value, sizeof value, sharedKey);
}

inline bool PutSettingString(LPCWSTR name, const std::u16string& text)
{
    return PutSetting(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}
