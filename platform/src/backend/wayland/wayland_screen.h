// The Wayland screen: one xdg-shell toplevel surface that shows the
// framebuffer through shared-memory buffers and delivers the seat's pointer
// and keyboard to the sink. Nothing of libwayland shows through this header.
#pragma once

#include <memory>
#include <string>

#include "backend/screen.h"

namespace platform::backend {

// Connects to the compositor named by $WAYLAND_DISPLAY; null with a message
// in error when there is none, or when it lacks what the screen needs.
std::unique_ptr<Screen> CreateWaylandScreen(const ScreenOptions& options, std::string& error);

// Whether a compositor takes a connection on $WAYLAND_DISPLAY (connects and
// disconnects at once, showing nothing): the choice between the screens is
// made before the single-instance claim, which is named after the display.
bool WaylandDisplayAnswers();

}  // namespace platform::backend
