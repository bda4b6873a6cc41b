// The switches of the shared key that the shell sets for every program,
// read once at start. Only FullScreen is written back: F11 and the menu's
// Full Screen flip it and store it where the next start reads it; the
// others are never written.
#pragma once

#include <cstdint>

#include "platform/platform.h"

extern int32_t IgnoreActivate;
extern int32_t FullScreen;
extern int32_t AllowSipInHebrewSearch;
// The shell's task bar window; none unless FullScreen is set. It is looked
// up when full screen begins (at the start or later) and forgotten when
// full screen ends.
extern HWND taskBarWindow;
// Whether the task bar was visible when it was looked up: it is shown
// again when full screen ends or the program does.
extern bool taskBarWasVisible;
