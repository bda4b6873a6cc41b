// The program's entry point, which the platform's start-up calls once the
// screen, the registry and the book are ready.
#pragma once

#include "platform/types.h"

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand);

// Provided by the program: its title (the screen's title and window class
// name on the desktop) and the book pack embedded in the executable.
extern const WCHAR ProgramTitle[];
extern const unsigned char EmbeddedBookPack[];
extern const size_t EmbeddedBookPackSize;
