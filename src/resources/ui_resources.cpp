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
#include "resources/keyboard_picture.h"
#include "resources/tree_icons.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/runtime.h"
#include "state/resource_ids.h"

extern const unsigned char ToolbarBitmap[];
extern const size_t ToolbarBitmapSize;
extern const unsigned char LogoBitmap[];
extern const size_t LogoBitmapSize;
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

// The menu. "\b" right-aligns the shortcut text after it; every shortcut
// shown is in the accelerator table below.
constexpr MenuEntry GoItems[] = {
    {u"&About", CommandAbout},
    {u"Check For &Updates", CommandCheckForUpdates},
    Separator,
    {u"F&ont\bCtrl+F", CommandFont},
    {u"Re&verse", CommandReverse},
    {u"&Points\bCtrl+Shift+P", CommandPoints},
    {u"&Night\bCtrl+Shift+N", CommandNight},
    {u"&Full Screen\bF11", CommandFullScreen},
    {u"&Wide Lines", CommandWideLines},
    {u"&Justify", CommandJustify},
    Separator,
    {u"&Index\bCtrl+D", CommandIndex},
    {u"&Bookmark", CommandBookmark},
    {u"&Previous Article", CommandPreviousArticle},
    {u"&Next Article", CommandNextArticle},
    Separator,
    {u"&Search\bAlt+F3", CommandSearch},
    {u"Search A&gain\bF3", CommandSearchAgain},
    Separator,
    {u"&Copy\bCtrl+C", CommandCopy},
    {u"&Append to ClipBoard\bCtrl+E", CommandAppend},
    Separator,
    {u"E&xit\bCtrl+Q", CommandExit},
};

constexpr MenuEntry BottomItems[] = {
    {u"1/&4 Screen", CommandSplitQuarter},  {u"1/&3 Screen", CommandSplitThird},        {u"1/&2 Screen", CommandSplitHalf},
    {u"2/3 Screen", CommandSplitTwoThirds}, {u"3/4 Screen", CommandSplitThreeQuarters}, {u"&None", CommandSplitNone},
};

constexpr PopupEntry MainMenu[] = {
    {u"&Go", GoItems},
    {u"&Bottom", BottomItems},
};

// The accelerator table: the shortcuts the menu shows, then keys of their
// own. Ctrl with = as well as + makes the text bigger, since + needs Shift on
// most keyboards; the keypad's + and - do the same.
struct KeyEntry {
    BYTE flags;
    WORD key;
    WORD command;
};
constexpr KeyEntry Accelerators[] = {
    {FVIRTKEY | FCONTROL, 'F', CommandFont},
    {FVIRTKEY | FCONTROL, 'D', CommandIndex},
    {FVIRTKEY | FALT, VK_F3, CommandSearch},
    {FVIRTKEY, VK_F3, CommandSearchAgain},
    {FVIRTKEY | FCONTROL, 'C', CommandCopy},
    {FVIRTKEY | FCONTROL, 'E', CommandAppend},
    {FVIRTKEY | FCONTROL, 'A', CommandSelectAll},
    {FVIRTKEY | FCONTROL, 'Q', CommandExit},
    {FVIRTKEY, VK_F1, CommandAbout},
    {FVIRTKEY, VK_F11, CommandFullScreen},
    {FVIRTKEY | FCONTROL, 'B', CommandBookmark},
    {FVIRTKEY | FCONTROL | FSHIFT, 'P', CommandPoints},
    {FVIRTKEY | FCONTROL | FSHIFT, 'N', CommandNight},
    {FVIRTKEY | FCONTROL, VK_OEM_PLUS, CommandTextBigger},
    {FVIRTKEY | FCONTROL | FSHIFT, VK_OEM_PLUS, CommandTextBigger},
    {FVIRTKEY | FCONTROL, VK_ADD, CommandTextBigger},
    {FVIRTKEY | FCONTROL, VK_OEM_MINUS, CommandTextSmaller},
    {FVIRTKEY | FCONTROL, VK_SUBTRACT, CommandTextSmaller},
    {FVIRTKEY | FCONTROL, '0', CommandTextNormal},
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
        for (const MenuEntry& item : popup.items) PutItem(out, item.text ? MF_STRING : MF_SEPARATOR, item.command, item.text);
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
// last one marked.
std::vector<uint8_t> EncodeAccelerators(std::span<const KeyEntry> entries)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < entries.size(); ++i) {
        const bool last = i + 1 == entries.size();
        PutWord(out, static_cast<WORD>(entries[i].flags | (last ? FACCEL_LAST : 0)));
        PutWord(out, entries[i].key);
        PutWord(out, entries[i].command);
        PutWord(out, 0);
    }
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
    static const std::vector<uint8_t> accelerators = EncodeAccelerators(Accelerators);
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
