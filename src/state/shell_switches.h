// The switches of the shared key that the shell sets for every program:
// read once at start and never written.
#pragma once

#include <cstdint>

#include "platform/platform.h"

extern int32_t IgnoreActivate;
extern int32_t FullScreen;
extern int32_t AllowSipInHebrewSearch;
// The shell's task bar window; none unless FullScreen is set.
extern HWND taskBarWindow;
