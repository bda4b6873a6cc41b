// The window tree as log lines, for the script's dump.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::automation {

// One line per window, front to back, children indented under their parent:
//   window "CLASS" id=N "TEXT" (left,top,right,bottom) visible=0|1 enabled=0|1
// with " checked=0|1|2" at the end for buttons. Under a command bar or menu
// bar come its items, left to right:
//   menu COMMAND "TEXT" enabled=0|1       (followed by its pop-up's items)
//   button COMMAND ["TEXT"] image=N enabled=0|1 checked=0|1 [tooltip "TEXT"]
//   separator | close-box | help-button | ok-button
// and under a bar's menu or an open pop-up menu, its items:
//   item COMMAND "TEXT" enabled=0|1 mark=none|check|radio [selected]
//   separator | menu "TEXT" (followed by its items)
// A "\b" in an item text shows as \b.
std::vector<std::string> DumpWindows();

// The menu bar's items alone, as DumpWindows prints them under the bar but
// one level less indented: the first bar found in the main window's tree,
// front to back. With a command, only the menu items and buttons of that
// command, without indent (a check mark's line, say). False, with nothing
// written, when the main window has no bar.
bool DumpMenuBar(std::optional<long long> command, std::vector<std::string>& out);

// Each window named name, with what it holds, as DumpWindows prints it:
// a window's name is its class (in any case), its text or the name the
// program gave it for the script (Platform_SetAutomationName). The lines
// start without indent. False, with nothing written, when no window has
// that name.
bool DumpNamedWindows(const std::string& name, std::vector<std::string>& out);

}  // namespace platform::automation
