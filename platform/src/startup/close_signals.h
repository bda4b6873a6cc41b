// Ending on the desktop's request: SIGTERM (logging out), SIGINT (Ctrl+C in
// a terminal) and SIGHUP (the terminal closed) close the program the way its
// close box does, so that it saves its settings and exits normally.
#pragma once

#include "backend/screen.h"

namespace platform::startup {

// Installs the handlers and makes the screen watch for the signals. False
// when the pipe or a handler could not be set up (the signals then keep
// their default action).
bool InstallCloseSignals(backend::Screen& screen);

}  // namespace platform::startup
