// The search dialog, dialog 115: the title line, the search box (control
// 1013) and the keyboard picture below it. A tap on a key of the picture
// puts its letter into the box to the left of the caret's character, so that
// letters tapped in reading order build the word from right to left; letters
// typed on the keyboard do the same, and Backspace takes back the one typed
// last. OK (the caption's button) turns the box's text into searchString and
// searches from the start its caller gives: found, the dialog closes and
// hands the hit to its caller, who shows it; not found, it says so and
// stays open with its text selected. Cancel leaves searchString as it was.
#pragma once

#include "platform/platform.h"
#include "search/search_engine.h"

// Where a search from the dialog starts, asked for when OK searches.
typedef SearchFrom (*SearchFromFunction)();

// The dialog's globals: the search box's font (from the top pane's font
// settings, made at start and deleted when the dialog goes) and the
// dialog base units kept at start for the keyboard's hit test.
struct SearchDialogState {
    HFONT boxFont;
    int baseUnitX;
    int baseUnitY;
    WNDPROC boxProc;          // the search box's own procedure, under ours
    WNDPROC pictureProc;      // the keyboard picture's own procedure, under ours
    SearchFromFunction from;  // where OK searches from
    SearchHit hit;            // what OK found
};
extern SearchDialogState searchDialog;

// Runs dialog 115 modally, owned by the main window (command 116); its
// result is IDOK or IDCANCEL, -1 when the template is missing. While one
// is open a second request is turned away (IDCANCEL). hit gets what OK
// found (found false when nothing); a hit's loaded text is the caller's.
INT_PTR SearchDialog_Open(HWND owner, SearchFromFunction from, SearchHit* hit);
BOOL SearchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The search box's procedure over the edit control's: typed characters and
// Backspace follow the right-to-left rule of the keyboard picture.
LRESULT SearchBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
// The keyboard picture's procedure over the bitmap control's: on a screen
// drawn at a scale factor it paints the picture sharp
// (dialogs/keyboard_drawing.h) instead of the bitmap made larger.
LRESULT KeyboardPictureProc(HWND picture, UINT message, WPARAM wParam, LPARAM lParam);
