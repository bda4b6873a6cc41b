// How the command table's keys are written: their names as the help, the
// menu and the manual write them, and the key lines of --help.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/commands.h"

namespace {

// F1 to F12.
constexpr WORD FunctionKeys = 12;

// A key's own name, without modifiers.
std::string KeyName(WORD key)
{
    switch (key) {
    case VK_LEFT: return "Left";
    case VK_RIGHT: return "Right";
    case VK_UP: return "Up";
    case VK_DOWN: return "Down";
    case VK_PRIOR: return "Page Up";
    case VK_NEXT: return "Page Down";
    case VK_HOME: return "Home";
    case VK_END: return "End";
    case VK_SPACE: return "Space";
    case VK_TAB: return "Tab";
    case VK_ESCAPE: return "Escape";
    case VK_RETURN: return "Enter";
    case VK_APPS: return "Menu";
    // Shift+= is how most keyboards type +: both are written +.
    case VK_OEM_PLUS:
    case VK_ADD: return "+";
    case VK_OEM_MINUS:
    case VK_SUBTRACT: return "-";
    default: break;
    }
    if (key >= VK_F1 && key < VK_F1 + FunctionKeys) return "F" + std::to_string(key - VK_F1 + 1);
    return std::string(1, static_cast<char>(key));
}

// The help's key column, then its text from this column on; lines end
// before the last one.
constexpr size_t HelpIndent = 2;
constexpr size_t HelpTextColumn = 22;
constexpr size_t HelpWidth = 80;

}  // namespace

std::string Commands_AcceleratorName(const CommandAccelerator& accelerator)
{
    const std::string key = KeyName(accelerator.key);
    std::string name;
    if (accelerator.modifiers & FCONTROL) name += "Ctrl+";
    if (accelerator.modifiers & FALT) name += "Alt+";
    if ((accelerator.modifiers & FSHIFT) && key != "+") name += "Shift+";
    return name + key;
}

std::string Commands_PlainKeyName(const CommandPlainKey& key)
{
    return (key.shift == ShiftState::Held ? "Shift+" : "") + KeyName(key.key);
}

std::vector<std::string> Commands_KeyNames(const Command& command)
{
    std::vector<std::string> names;
    auto add = [&](std::string name) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    };
    for (const CommandAccelerator& accelerator : command.accelerators) add(Commands_AcceleratorName(accelerator));
    for (const CommandPlainKey& key : command.plainKeys) add(Commands_PlainKeyName(key));
    return names;
}

std::string Commands_HelpText()
{
    // The keys that move through the text first, then the shortcuts.
    std::vector<const Command*> listed;
    for (const Command& row : CommandTable())
        if (!row.plainKeys.empty()) listed.push_back(&row);
    for (const Command& row : CommandTable())
        if (row.plainKeys.empty()) listed.push_back(&row);
    std::string out;
    for (const Command* listedRow : listed) {
        const Command& row = *listedRow;
        const std::vector<std::string> keys = Commands_KeyNames(row);
        if (!row.help || keys.empty()) continue;
        std::string line(HelpIndent, ' ');
        for (size_t i = 0; i < keys.size(); ++i) line += (i ? ", " : "") + keys[i];
        if (line.size() + 1 > HelpTextColumn) {
            out += line + '\n';
            line.clear();
        }
        // The help text, word by word, wrapped under its column.
        const std::string text = row.help;
        size_t at = 0;
        bool first = true;
        while (at < text.size()) {
            size_t end = text.find(' ', at);
            if (end == std::string::npos) end = text.size();
            const std::string word = text.substr(at, end - at);
            if (!first && line.size() + 1 + word.size() >= HelpWidth) {
                out += line + '\n';
                line.clear();
                first = true;
            }
            if (first) {
                line.resize(HelpTextColumn, ' ');
                line += word;
            } else {
                line += ' ' + word;
            }
            first = false;
            at = end + 1;
        }
        out += line + '\n';
    }
    return out;
}
