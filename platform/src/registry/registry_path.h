// Where the registry file lives.
//
// The program's command line (`--registry FILE`) calls Registry_SetPath before
// the first registry call. Without it the file is `$PREFIX_REGISTRY` when that
// is set (PREFIX being the program's environment prefix), else
// `$XDG_CONFIG_HOME/NAME/registry.reg` (NAME being the program's name), where
// XDG_CONFIG_HOME defaults to `$HOME/.config`.
#pragma once

#include <string>

// Sets the registry file for the rest of the run; an empty path goes back to
// the environment's choice. The contents read so far are forgotten, so the
// next registry call reads the (new) file afresh. Open key handles stay valid:
// they name a key path, not a place in one particular file.
void Registry_SetPath(const std::string& path);

// The file the next registry call will use, resolved as described above.
std::string Registry_GetPath();
