// Menus: menu objects, their items and check marks, menus loaded from the
// program's resources, and pop-up menus that the user chooses from.
//
// A menu is a list of items; an item is a command with a text, a separator,
// or a pop-up that leads to another menu. Menus belong to whoever made or
// loaded them until DestroyMenu, which also destroys the pop-ups they lead
// to; a menu handed to a command bar or a menu bar belongs to the bar.
//
// Item texts may hold "&" before the mnemonic letter ("&&" for an ampersand)
// and a "\b" (0x08) or "\t" after which the rest of the text (a shortcut,
// say) is drawn right-aligned.
#pragma once

#include "platform/types.h"

// Item flags of AppendMenuW, InsertMenuW, CheckMenuItem and EnableMenuItem.
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_STRING 0x00000000L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_POPUP 0x00000010L
#define MF_SEPARATOR 0x00000800L

// Item types and states of MENUITEMINFOW.
#define MFT_STRING 0x00000000L
#define MFT_RADIOCHECK 0x00000200L
#define MFT_SEPARATOR 0x00000800L
#define MFS_ENABLED 0x00000000L
#define MFS_UNCHECKED 0x00000000L
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED 0x00000008L

// Which fields of MENUITEMINFOW are read or filled.
#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020

// cbSize is sizeof(MENUITEMINFOW), or 44, the size the structure has on the
// handheld, which programs written for it pass; both mean this structure.
struct MENUITEMINFOW {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    UINT_PTR dwItemData;
    LPWSTR dwTypeData;  // MIIM_TYPE: receives the text (cch units) or gives it
    UINT cch;           // capacity on the way in, the text's length on the way out
};
typedef MENUITEMINFOW* LPMENUITEMINFOW;
typedef const MENUITEMINFOW* LPCMENUITEMINFOW;
#define MENUITEMINFOW_HANDHELD_SIZE 44

// TrackPopupMenuEx flags.
#define TPM_LEFTBUTTON 0x0000L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_VERTICAL 0x0040L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

struct TPMPARAMS {
    UINT cbSize;
    RECT rcExclude;  // screen area the menu does not cover when it can avoid it
};
typedef TPMPARAMS* LPTPMPARAMS;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and every pop-up its items lead to.
BOOL DestroyMenu(HMENU menu);

// With MF_POPUP, item is the HMENU of the pop-up, which then belongs to menu.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text);
// DeleteMenu destroys the pop-up an item leads to; RemoveMenu keeps it.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);

int GetMenuItemCount(HMENU menu);
// The command of the item at position; 0xFFFFFFFF for a pop-up or no item.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);

// Looking an item up by command searches the pop-ups too.
// Returns the previous state (MF_CHECKED or MF_UNCHECKED), or 0xFFFFFFFF
// when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// Puts the radio mark on check and takes every check mark off the other
// items of its group: by position, the items first to last; by command,
// the items of the menu holding check whose commands lie from first to
// last (in either order). FALSE when check is not in the group.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
// Returns the previous state (MF_ENABLED, MF_GRAYED, MF_DISABLED), or
// 0xFFFFFFFF when there is no such item.
DWORD EnableMenuItem(HMENU menu, UINT item, UINT enable);
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info);
BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info);

// Menu templates (RT_MENU). All numbers are 16-bit little-endian:
//
//   menu  := count item*count
//   item  := flags command length text[length] [menu, when flags has MF_POPUP]
//
// flags takes MF_POPUP, MF_SEPARATOR, MF_CHECKED, MF_GRAYED, MF_DISABLED and
// MFT_RADIOCHECK; command is the item's command (0 for pop-ups and
// separators); text is length UTF-16 units without a terminating 0. The top
// menu's items are normally all pop-ups, as a menu bar needs them.
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);

// Shows the menu as a pop-up at x, y (screen coordinates; the flags say
// which corner or edge lies there) owned by owner, lets the user choose
// with the pen or the keys (Up, Down, Return, Escape, the mnemonic letters)
// and returns when the menu closes. The owner gets WM_INITMENUPOPUP before
// the menu shows (unless TPM_NONOTIFY) and the chosen command as a posted
// WM_COMMAND, or, with TPM_RETURNCMD, the command is returned instead (0
// when nothing was chosen). A tap outside the menu closes it.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
