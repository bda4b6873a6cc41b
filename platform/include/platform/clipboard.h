// The clipboard: blocks of data in numbered formats, shared with other
// programs through the screen (the desktop's clipboard on X11, the
// automation script when headless).
//
// The clipboard is opened by one caller at a time between OpenClipboard and
// CloseClipboard. EmptyClipboard drops every block; SetClipboardData hands a
// block from LocalAlloc to the clipboard, which owns it from then on and
// frees it when it is replaced or emptied. GetClipboardData returns the
// clipboard's own block: the caller reads it while the clipboard is open and
// never frees it.
#pragma once

#include "platform/types.h"

#define CF_TEXT 1
#define CF_UNICODETEXT 13

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// Takes the block and returns it, or null when the clipboard is not open
// (the caller then keeps the block).
HANDLE SetClipboardData(UINT format, HANDLE memory);
// The block of the format, or null when the clipboard is not open or holds
// no such data. Data another program offers is fetched on demand.
HANDLE GetClipboardData(UINT format);
// A number of 0xC000 and above for a format name; the same name (in any
// case) always gives the same number. 0 for an empty name.
UINT RegisterClipboardFormatW(LPCWSTR name);
// Whether the clipboard holds, or another program offers, the format.
BOOL IsClipboardFormatAvailable(UINT format);

// The primary selection: the text the user selected last, which other
// programs of the desktop paste with the middle button. It is apart from
// the clipboard above and needs no OpenClipboard. SetPrimarySelectionText
// offers a copy of the 0-terminated text (null or empty gives the selection
// up); another program taking the selection later changes nothing the
// program keeps, it only ends the offer. OwnsPrimarySelection says whether
// the program's text is still the one offered.
BOOL SetPrimarySelectionText(LPCWSTR text);
BOOL OwnsPrimarySelection();
