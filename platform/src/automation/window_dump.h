// The window tree as log lines, for the script's dump.
#pragma once

#include <string>
#include <vector>

namespace platform::automation {

// One line per window, front to back, children indented under their parent:
// window "CLASS" id=N "TEXT" (left,top,right,bottom) visible=0|1 enabled=0|1
std::vector<std::string> DumpWindows();

}  // namespace platform::automation
