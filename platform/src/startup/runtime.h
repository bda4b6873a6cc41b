// The running screen and its connection to the window manager.
#pragma once

#include <memory>

#include "backend/screen.h"

namespace platform::startup {

// Makes screen the one screen of the process; false when one runs already.
bool StartScreen(std::unique_ptr<backend::Screen> screen);
backend::Screen* RunningScreen();
// Destroys every window and closes the screen.
void StopScreen();

}  // namespace platform::startup
