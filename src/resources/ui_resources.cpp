// The reader's user-interface resources: the menu and the shell menu bar
// data with their strings, declared here as data, and the pictures, which
// the build converts from the PNG files beside this one.
//
// The menus' items and the accelerator table come from the command table
// (shell/commands), turned into the platform's menu template form when they are registered (16-bit little-endian words: an
// item count, then per item its flags, command, text length and text, with
// a pop-up's own items after it).
#include "resources/ui_resources.h"

#include "resources/dialog_templates.h"
#include "resources/keyboard_picture.h"
#include "resources/tree_icons.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/runtime.h"
#include "shell/commands.h"
#include "state/resource_ids.h"

extern const unsigned char ToolbarBitmap[];
extern const size_t ToolbarBitmapSize;
extern const unsigned char LogoBitmap[];
extern const size_t LogoBitmapSize;
extern const unsigned char ProgramIcon[];
extern const size_t ProgramIconSize;

namespace {

// The menu's pop-ups, each with the command table's rows of its menu.
struct PopupEntry {
    const char16_t* text;
    MenuPlace menu;
};
constexpr PopupEntry MainMenu[] = {
    {u"&Go", MenuPlace::Go},
    {u"&Bottom", MenuPlace::Bottom},
};

// The shell menu bar's data: the menu, the button count, then per button its
// image, command, state, style, text string, 0 and sub-menu. The commands
// only open their sub-menus.
constexpr WORD NoImage = static_cast<WORD>(I_IMAGENONE);
constexpr WORD MenuBarData[] = {
    MenuResource,
    2,
    NoImage,
    MenuBarGoButton,
    TBSTATE_ENABLED,
    TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE,
    GoStringResource,
    0,
    0,
    NoImage,
    MenuBarBottomButton,
    TBSTATE_ENABLED,
    TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE,
    BottomStringResource,
    0,
    1,
};

// String resources hold their units without a terminating 0.
constexpr char16_t GoString[] = u"Go";
constexpr char16_t BottomString[] = u"Bottom";

void PutWord(std::vector<uint8_t>& out, WORD w)
{
    out.push_back(static_cast<uint8_t>(w & 0xFF));
    out.push_back(static_cast<uint8_t>(w >> 8));
}

void PutItem(std::vector<uint8_t>& out, WORD flags, WORD command, const std::u16string& units)
{
    PutWord(out, flags);
    PutWord(out, command);
    PutWord(out, static_cast<WORD>(units.size()));
    for (char16_t unit : units) PutWord(out, unit);
}

// An item's text: its label and, after "\b" (which right-aligns it), the
// first accelerator of its row unless the row keeps it unsaid, which the accelerator table below holds.
std::u16string ItemText(const Command& row)
{
    std::u16string text = row.menuLabel;
    if (row.menuShowsKey && !row.accelerators.empty()) {
        text += u'\b';
        for (char c : Commands_AcceleratorName(row.accelerators.front())) text += static_cast<char16_t>(c);
    }
    return text;
}

std::vector<uint8_t> EncodeMenu(std::span<const PopupEntry> popups)
{
    std::vector<uint8_t> out;
    PutWord(out, static_cast<WORD>(std::size(popups)));
    for (const PopupEntry& popup : popups) {
        PutItem(out, MF_POPUP, 0, popup.text);
        std::vector<uint8_t> items;
        WORD count = 0;
        for (const Command& row : CommandTable()) {
            if (row.menu != popup.menu || !row.menuLabel) continue;
            if (row.groupStart && count) {
                PutItem(items, MF_SEPARATOR, 0, u"");
                ++count;
            }
            PutItem(items, MF_STRING, static_cast<WORD>(row.number), ItemText(row));
            ++count;
        }
        PutWord(out, count);
        out.insert(out.end(), items.begin(), items.end());
    }
    return out;
}

std::vector<uint8_t> EncodeWords(std::span<const WORD> words)
{
    std::vector<uint8_t> out;
    for (WORD w : words) PutWord(out, w);
    return out;
}

// The accelerator resource: 8-byte entries (flags, key, command, 0), the
// last one marked, for every accelerator of the command table.
std::vector<uint8_t> EncodeAccelerators()
{
    std::vector<uint8_t> out;
    for (const Command& row : CommandTable())
        for (const CommandAccelerator& accelerator : row.accelerators) {
            PutWord(out, static_cast<WORD>(FVIRTKEY | accelerator.modifiers));
            PutWord(out, accelerator.key);
            PutWord(out, static_cast<WORD>(row.number));
            PutWord(out, 0);
        }
    if (!out.empty()) out[out.size() - 8] |= FACCEL_LAST;
    return out;
}

template <size_t N> size_t UnitsWithoutZero(const char16_t (&)[N]) { return (N - 1) * sizeof(char16_t); }

}  // namespace

void RegisterUiResources()
{
    static bool done = false;
    if (done) return;
    done = true;
    // Kept for the life of the program, as registered resources must be.
    static const std::vector<uint8_t> menu = EncodeMenu(MainMenu);
    static const std::vector<uint8_t> menuBar = EncodeWords(MenuBarData);
    static const std::vector<uint8_t> accelerators = EncodeAccelerators();
    Platform_RegisterResource(RT_MENU, MenuResource, menu.data(), menu.size());
    Platform_RegisterResource(RT_RCDATA, MenuBarResource, menuBar.data(), menuBar.size());
    Platform_RegisterResource(RT_ACCELERATOR, AcceleratorTableResource, accelerators.data(), accelerators.size());
    Platform_RegisterResource(RT_STRING, GoStringResource, GoString, UnitsWithoutZero(GoString));
    Platform_RegisterResource(RT_STRING, BottomStringResource, BottomString, UnitsWithoutZero(BottomString));
    Platform_RegisterResource(RT_BITMAP, ToolbarBitmapResource, ToolbarBitmap, ToolbarBitmapSize);
    Platform_RegisterResource(RT_BITMAP, LogoBitmapResource, LogoBitmap, LogoBitmapSize);
    Platform_RegisterResource(RT_ICON, ProgramIconResource, ProgramIcon, ProgramIconSize);
    RegisterDialogTemplates();
    RegisterTreeIcons();
    RegisterKeyboardPicture();
}

namespace {

// Registers everything while the program starts, before main().
[[maybe_unused]] const bool registeredAtStart = (RegisterUiResources(), true);

}  // namespace
