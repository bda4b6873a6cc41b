// The colours the window manager and the controls draw with, in one place so
// that the controls look alike and a change of look is made once.
//
// There are two looks. The day look is plain and flat: black ink on white or
// light grey, the selection and the caption bar in one dark blue, disabled
// items in grey. The night look is for reading in the dark: light grey ink
// on a dark grey ground, never pure black or pure white, with the same
// parts lighter or darker than their neighbours as by day. SetSysColorScheme
// chooses between them; every control asks Current() each time it paints.
#pragma once

#include "platform/gdi.h"

namespace platform::user::palette {

struct Palette {
    // Shared by every control.
    COLORREF paper;
    COLORREF ink;
    COLORREF selection;  // highlighted items and caption bars
    COLORREF lightInk;   // on the selection and dark faces
    COLORREF greyInk;    // disabled items; button borders
    COLORREF greyOnSelection;
    COLORREF face;  // bars and scroll bar tracks
    COLORREF edge;  // a bar's edge, separators
    // Tool bars and menu bars.
    COLORREF hotFace;
    COLORREF checkedFace;
    COLORREF pressedFace;
    // Scroll bars.
    COLORREF trackPressed;
    COLORREF arrowFace;
    COLORREF arrowPressed;
    COLORREF arrowInk;
    COLORREF arrowInkDisabled;
    COLORREF thumbFace;
    COLORREF thumbDragged;
    COLORREF scrollEdge;
    // Tooltips.
    COLORREF tooltipPaper;
    // Message box icons: information, error and warning, with their mark.
    COLORREF infoMark;
    COLORREF errorMark;
    COLORREF warningMark;
    COLORREF markInk;
};

extern const Palette Day;
extern const Palette Night;

// The look chosen now.
const Palette& Current();

}  // namespace platform::user::palette
