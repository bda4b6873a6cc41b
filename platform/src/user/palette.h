// The colours the window manager and the controls draw with, in one place so
// that the controls look alike and a change of look is made once.
//
// The look is plain and flat: black ink on white or light grey, the
// selection and the caption bar in one dark blue, disabled items in grey.
#pragma once

#include "platform/gdi.h"

namespace platform::user::palette {

// Shared by every control.
inline constexpr COLORREF Paper = RGB(255, 255, 255);
inline constexpr COLORREF Ink = RGB(0, 0, 0);
inline constexpr COLORREF Selection = RGB(10, 36, 106);   // highlighted items and caption bars
inline constexpr COLORREF LightInk = RGB(255, 255, 255);  // on the selection and dark faces
inline constexpr COLORREF GreyInk = RGB(128, 128, 128);   // disabled items; button borders
inline constexpr COLORREF GreyOnSelection = RGB(160, 160, 176);
inline constexpr COLORREF Face = RGB(232, 232, 232);  // bars and scroll bar tracks
inline constexpr COLORREF Edge = RGB(160, 160, 160);  // a bar's edge, separators

// Tool bars and menu bars.
inline constexpr COLORREF HotFace = RGB(218, 218, 218);
inline constexpr COLORREF CheckedFace = RGB(208, 208, 208);
inline constexpr COLORREF PressedFace = RGB(184, 184, 184);

// Scroll bars.
inline constexpr COLORREF TrackPressed = RGB(200, 200, 200);
inline constexpr COLORREF ArrowFace = RGB(208, 208, 208);
inline constexpr COLORREF ArrowPressed = RGB(96, 96, 96);
inline constexpr COLORREF ArrowInk = RGB(48, 48, 48);
inline constexpr COLORREF ArrowInkDisabled = RGB(168, 168, 168);
inline constexpr COLORREF ThumbFace = RGB(144, 144, 144);
inline constexpr COLORREF ThumbDragged = RGB(112, 112, 112);
inline constexpr COLORREF ScrollEdge = RGB(192, 192, 192);

// Tooltips.
inline constexpr COLORREF TooltipPaper = RGB(255, 255, 225);

}  // namespace platform::user::palette
