// The X11 screen: one top-level X window that shows the framebuffer, each
// framebuffer pixel drawn zoom x zoom, and delivers the window's pointer,
// keyboard and window-manager events to the sink.
//
// The window is mapped on the first pump() or present(), so that title and
// full-screen state set before then are in place when the window manager
// first sees it. Nothing of Xlib shows through this header.
#pragma once

#include <memory>
#include <string>

#include "backend/screen.h"

namespace platform::backend {

// Opens the display named by $DISPLAY; null with a message in error when there is none.
std::unique_ptr<Screen> CreateX11Screen(const ScreenOptions& options, std::string& error);

}  // namespace platform::backend
