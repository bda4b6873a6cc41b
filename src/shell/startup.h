// Start-up: the shell switches, the single-instance hand-over, the main
// window and the message loop.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Switches of the shared key, read at start and never written.
extern int32_t IgnoreActivate;
extern int32_t FullScreen;
extern int32_t AllowSipInHebrewSearch;
// The shell's task bar window; none unless FullScreen is set.
extern HWND taskBarWindow;

HWND InitInstance(int showCommand);
// The full-screen placement of the main window and full-screen dialogs.
void MoveTopEdgeToZero(HWND window, const RECT& rect);
