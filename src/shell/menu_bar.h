// The menu bar: a command bar at the top of the window, or the shell's menu
// bar at the bottom of the screen, with the toolbar's buttons. Its check
// marks follow the reading window (reader/menu_checks.h).
#pragma once

#include "platform/platform.h"

void CreateMenuBar();
