// The program's entry point, which the platform's start-up calls once the
// screen, the registry and the book are ready.
#pragma once

#include "platform/types.h"

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand);

// Provided by the program: its title, which its own code and tests share
// (the layer takes the title from the description in platform/program.h),
// and the book pack embedded in the executable, which the start-up installs
// unless --book names another.
extern const WCHAR ProgramTitle[];
extern const unsigned char EmbeddedBookPack[];
extern const size_t EmbeddedBookPackSize;
