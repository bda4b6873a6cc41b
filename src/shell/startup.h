// Start-up: the shell switches, the single-instance hand-over, the main
// window and the message loop.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "state/shell_switches.h"

HWND InitInstance(int showCommand);
