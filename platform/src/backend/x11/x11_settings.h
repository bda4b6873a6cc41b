// The desktop's settings as an X settings manager publishes them: a
// property on the window that owns the selection _XSETTINGS_S<screen>,
// holding a byte-order mark, a serial, and a list of named integers,
// strings and colours. Read without Xlib, so that the fuzz target can
// drive it; the screen (x11_desktop_settings.cpp) finds the owner and
// follows its changes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "backend/screen.h"

namespace platform::backend::x11 {

// The integer settings of a settings property, by name; strings and
// colours are passed over. False, with nothing kept, when the property is
// not in the format (a bad byte order, a setting of an unknown type, a
// length past its end).
bool ParseXSettings(std::string_view data, std::map<std::string, int32_t, std::less<>>& integers);

// The pointer's settings in a settings property: Net/DoubleClickTime (ms)
// and Net/DndDragThreshold (pixels), each taken when it is one a desktop
// could mean, else 0 (the platform's own).
PointerSettings PointerSettingsFromXSettings(std::string_view data);

// The dots per inch a settings property gives text (Xft/DPI, in 1024ths),
// when it is one a desktop could mean; 0 otherwise.
double DpiFromXSettings(std::string_view data);

}  // namespace platform::backend::x11
