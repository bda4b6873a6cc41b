// The About box: dialog 103, with the program's title, the logo, the
// version, a notice line and a link that opens the home page.
#pragma once

#include "platform/platform.h"

constexpr int LinkButton = 1025;

// The link button's font while the box is open; null otherwise.
extern HFONT aboutFont;

// Runs dialog 103 modally over owner.
INT_PTR AboutBox_Open(HWND owner);
BOOL AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Gives the link button an underlined, extra-bold font (Tahoma 10 points
// where its own font names no face and no height) and sizes it to its text
// plus an edge on each side; returns the font, or null when none was made.
HFONT SetupLinkButton(HWND dialog);
void DrawLinkButton(HWND dialog, int controlId, const DRAWITEMSTRUCT* drawItem);
// Widens (and heightens) every left-aligned text static of the dialog that
// is too small for its one line of text in its own font, up to the dialog's
// client area, so that the version line shows whole with any user-interface
// font rather than the template's fixed 45 x 8 units.
void FitTextLines(HWND dialog);
