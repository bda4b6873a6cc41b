// The reader's user-interface resources: the menu and the shell menu bar
// data with their strings, declared here as data, and the pictures, which
// the build converts from the PNG files beside this one.
//
// Menus are written as tables of items and turned into the platform's menu
// template form when they are registered (16-bit little-endian words: an
// item count, then per item its flags, command, text length and text, with
// a pop-up's own items after it).
#include "resources/ui_resources.h"

#include "resources/dialog_templates.h"
#include "resources/tree_icons.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/runtime.h"

extern const unsigned char ToolbarBitmap[];
extern const size_t ToolbarBitmapSize;
extern const unsigned char ProgramIcon[];
extern const size_t ProgramIconSize;

namespace {

// An item: a text with its command, or a separator (no text).
struct MenuEntry {
    const char16_t* text;
    WORD command;
};
constexpr MenuEntry Separator{nullptr, 0};

struct PopupEntry {
    const char16_t* text;
    std::span<const MenuEntry> items;
};

// Menu 102. "\b" right-aligns the shortcut text after it; the shortcuts are
// only shown, there is no accelerator table.
constexpr MenuEntry GoItems[] = {
    {u"&About", 40004},
    {u"Check For &Updates", 129},
    Separator,
    {u"F&ont\bCtrl+F", 40006},
    {u"Re&verse", 122},
    Separator,
    {u"&Index\bCtrl+D", 119},
    {u"&Bookmark", 123},
    {u"&Previous Article", 110},
    {u"&Next Article", 109},
    Separator,
    {u"&Search\bAlt+F3", 116},
    {u"Search A&gain\bF3", 117},
    Separator,
    {u"&Copy\bCtrl+C", 40007},
    {u"&Append to ClipBoard\bCtrl+E", 40009},
    Separator,
    {u"E&xit\bCtrl+Q", 40005},
};

constexpr MenuEntry BottomItems[] = {
    {u"1/&4 Screen", 414},
    {u"1/&3 Screen", 413},
    {u"1/&2 Screen", 412},
    {u"2/3 Screen", 423},
    {u"3/4 Screen", 434},
    {u"&None", 401},
};

constexpr PopupEntry Menu102[] = {
    {u"&Go", GoItems},
    {u"&Bottom", BottomItems},
};

// Shell menu bar data 102: the menu, the button count, then per button its
// image, command, state, style, text string, 0 and sub-menu. The commands
// only open their sub-menus.
constexpr WORD MenuBar102[] = {
    102, 2,
    0xFFFE, 40001, TBSTATE_ENABLED, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE, 302, 0, 0,
    0xFFFE, 40003, TBSTATE_ENABLED, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE, 304, 0, 1,
};

// String resources hold their units without a terminating 0.
constexpr char16_t String302[] = u"Go";
constexpr char16_t String304[] = u"Bottom";

void PutWord(std::vector<uint8_t>& out, WORD w)
{
    out.push_back(static_cast<uint8_t>(w & 0xFF));
    out.push_back(static_cast<uint8_t>(w >> 8));
}

void PutItem(std::vector<uint8_t>& out, WORD flags, WORD command, const char16_t* text)
{
    std::u16string units = text ? text : u"";
    PutWord(out, flags);
    PutWord(out, command);
    PutWord(out, static_cast<WORD>(units.size()));
    for (char16_t unit : units) PutWord(out, unit);
}

std::vector<uint8_t> EncodeMenu(std::span<const PopupEntry> popups)
{
    std::vector<uint8_t> out;
    PutWord(out, static_cast<WORD>(popups.size()));
    for (const PopupEntry& popup : popups) {
        PutItem(out, MF_POPUP, 0, popup.text);
        PutWord(out, static_cast<WORD>(popup.items.size()));
        for (const MenuEntry& item : popup.items)
            PutItem(out, item.text ? MF_STRING : MF_SEPARATOR, item.command, item.text);
    }
    return out;
}

std::vector<uint8_t> EncodeWords(std::span<const WORD> words)
{
    std::vector<uint8_t> out;
    for (WORD w : words) PutWord(out, w);
    return out;
}

template <size_t N>
size_t UnitsWithoutZero(const char16_t (&)[N])
{
    return (N - 1) * sizeof(char16_t);
}

}  // namespace

void RegisterUiResources()
{
    static bool done = false;
    if (done) return;
    done = true;
    // Kept for the life of the program, as registered resources must be.
    static const std::vector<uint8_t> menu = EncodeMenu(Menu102);
    static const std::vector<uint8_t> menuBar = EncodeWords(MenuBar102);
    Platform_RegisterResource(RT_MENU, 102, menu.data(), menu.size());
    Platform_RegisterResource(RT_RCDATA, 102, menuBar.data(), menuBar.size());
    Platform_RegisterResource(RT_STRING, 302, String302, UnitsWithoutZero(String302));
    Platform_RegisterResource(RT_STRING, 304, String304, UnitsWithoutZero(String304));
    Platform_RegisterResource(RT_BITMAP, 114, ToolbarBitmap, ToolbarBitmapSize);
    Platform_RegisterResource(RT_ICON, 101, ProgramIcon, ProgramIconSize);
    RegisterDialogTemplates();
    RegisterTreeIcons();
}

namespace {

// Registers everything while the program starts, before main().
[[maybe_unused]] const bool registeredAtStart = (RegisterUiResources(), true);

}  // namespace
