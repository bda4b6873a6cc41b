// The description of the program that runs on the layer. The layer names no
// program of its own: the title of its screen, the name it signs its
// messages with, the folders of its settings and of its single-instance
// claim, its help text, the prefix of its environment variables and the
// magic of its book packs all come from here.
//
// The program registers its description before main() runs (or at least
// before it starts the layer), so that in-process tests and benchmarks run
// under the same names as the program itself.
#pragma once

#include <cstddef>

#include "platform/types.h"

typedef struct PlatformProgram {
    // The window title on the desktop; also the window's class there and the
    // title a second start looks for.
    const WCHAR* title;
    // The command's name: it signs messages on stderr ("name: ...") and names
    // the settings folder ($XDG_CONFIG_HOME/name) and the claim folder
    // ($XDG_RUNTIME_DIR/name, or /tmp/name-UID).
    const char* name;
    // What --help prints, and the version --version prints after the name.
    const char* usage;
    const char* version;
    // The environment variables the layer reads are PREFIX_REGISTRY (the
    // registry file) and PREFIX_OS_VERSION (the reported system version).
    const char* environmentPrefix;
    // The 8 bytes a book pack starts with.
    const char* bookPackMagic;
    // The desktop's name for the program (the name of its desktop file
    // without .desktop): a Wayland desktop matches the window to its icon
    // and name by it. Null: the title stands for it, as on X11.
    const char* desktopId;
} PlatformProgram;

// Makes program the description the layer runs under; the layer copies what
// it needs, so program need not outlive the call. Null goes back to the
// neutral description: no title, the name "program", no help text, no
// environment variables and no book packs.
void Platform_SetProgram(const PlatformProgram* program);
