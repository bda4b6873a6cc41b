// The reader's executable: main() comes from the platform's start-up, which
// calls WinMain (shell/startup.cpp) once the screen is ready.
#include "platform/entry.h"
