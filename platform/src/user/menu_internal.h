// Inside the menus: the menu objects behind HMENU, the helpers that read
// item texts, and the pop-up menu tracking that TrackPopupMenuEx and the
// bars (command bar, shell menu bar) share.
#pragma once

#include <string>
#include <vector>

#include "platform/menus.h"
#include "platform/user.h"

namespace platform::user {

struct MenuItem {
    UINT type = MFT_STRING;  // MFT_SEPARATOR, possibly with MFT_RADIOCHECK
    UINT state = 0;          // MFS_CHECKED and the MF_GRAYED / MF_DISABLED bits
    UINT id = 0;
    HMENU subMenu = nullptr;  // owned: destroyed with the menu
    UINT_PTR data = 0;
    std::u16string text;

    bool separator() const { return (type & MFT_SEPARATOR) != 0; }
    bool checked() const { return (state & MFS_CHECKED) != 0; }
    bool enabled() const { return (state & (MF_GRAYED | MF_DISABLED)) == 0; }
    bool radio() const { return (type & MFT_RADIOCHECK) != 0; }
};

}  // namespace platform::user

struct PlatformMenu {
    std::vector<platform::user::MenuItem> items;
};

namespace platform::user {

// Whether the handle is a menu that has not been destroyed.
bool IsLiveMenu(HMENU menu);

// An item text split at its first "\b" or "\t": the label (with its "&"
// marks) and the shortcut drawn right-aligned.
struct MenuText {
    std::u16string label;
    std::u16string shortcut;
};
MenuText SplitMenuText(const std::u16string& text);
// The label without its "&" marks ("&&" becomes "&").
std::u16string StripMnemonic(const std::u16string& label);
// The lower-case mnemonic letter of a label; 0 when it has none.
char16_t MnemonicOf(const std::u16string& label);

// How a pop-up menu closed.
enum class MenuEnd {
    Chosen,      // command holds the item chosen
    Cancelled,   // Escape, the input ended, or the menu went away
    TapOutside,  // the pen went down outside the menu, at point (screen)
    Left,        // with bar navigation: Left or Right was pressed
    Right,
};

struct MenuTrackResult {
    MenuEnd end = MenuEnd::Cancelled;
    UINT command = 0;
    POINT point{0, 0};
};

// Shows menu as a pop-up (placed as TrackPopupMenuEx places it), tracks
// the pen and the keys in a nested loop and returns how it closed; it posts
// nothing. With barNavigation, Left and Right end it so that a bar can open
// its neighbour.
MenuTrackResult TrackMenu(HMENU menu, UINT flags, int x, int y, HWND owner, const RECT* exclude, bool barNavigation);
// Hands a pen message that reached window while a pop-up menu is open (the
// rest of a tap that opened it, already queued) to the menu. False when no
// menu is open.
bool ForwardPenToOpenMenu(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// For the window dump and tests: the menu an open pop-up shows (null for
// any other window), its highlighted item (-1: none) and an item's
// rectangle on the screen.
HMENU PopupMenuOf(HWND window);
int PopupSelection(HWND window);
RECT PopupItemRect(HWND window, int index);

LRESULT PopupMenuProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform::user
