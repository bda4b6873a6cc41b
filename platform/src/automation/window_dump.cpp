#include "automation/window_dump.h"

#include "kernel/log.h"
#include "user/window_manager.h"

namespace platform::automation {
namespace {

void DumpTree(HWND w, int depth, std::vector<std::string>& out)
{
    RECT r;
    GetWindowRect(w, &r);
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    line += "window " + QuoteForLog(w->className) + " id=" + std::to_string(w->id) + " " + QuoteForLog(w->text) + " (" +
            std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
            std::to_string(r.bottom) + ") visible=" + (IsWindowVisible(w) ? "1" : "0") +
            " enabled=" + (IsWindowEnabled(w) ? "1" : "0");
    out.push_back(line);
    // FIXME: check marks of buttons and menu items join the dump with those controls.
    for (HWND c : w->children) DumpTree(c, depth + 1, out);
}

}  // namespace

std::vector<std::string> DumpWindows()
{
    std::vector<std::string> out;
    for (HWND w : user::TopLevelWindows()) DumpTree(w, 0, out);
    return out;
}

}  // namespace platform::automation
