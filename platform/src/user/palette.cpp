// The two looks of the controls and the switch between them.
//
// Night colours were chosen for reading in a dark room: the ground is a
// dark grey with a little blue, the ink a light warm grey; body text on the
// paper has a contrast of 12.6 to 1 and disabled text 4.8 to 1 (the WCAG
// formula). Faces step lighter from the paper as they step darker by day,
// so a pressed or checked button still stands out from a plain one.
//
// Switching tells every top-level window with WM_SYSCOLORCHANGE, gives new
// device contexts and resource pictures the new look, and repaints the
// whole screen.
#include "user/palette.h"

#include <array>

#include "backend/screen.h"
#include "gdi/gdi_internal.h"
#include "platform/messages.h"
#include "platform/user.h"
#include "user/window_manager.h"

namespace platform::user::palette {
namespace {

// Message box icons read on either ground and stay as they are.
constexpr COLORREF InfoBlue = RGB(0, 70, 200);
constexpr COLORREF ErrorRed = RGB(200, 0, 0);
constexpr COLORREF WarningAmber = RGB(220, 160, 0);
constexpr COLORREF IconMark = RGB(255, 255, 255);

bool g_night = false;

}  // namespace

const Palette Day{
    .paper = RGB(255, 255, 255),
    .ink = RGB(0, 0, 0),
    .selection = RGB(10, 36, 106),
    .lightInk = RGB(255, 255, 255),
    .greyInk = RGB(128, 128, 128),
    .greyOnSelection = RGB(160, 160, 176),
    .face = RGB(232, 232, 232),
    .edge = RGB(160, 160, 160),
    .hotFace = RGB(218, 218, 218),
    .checkedFace = RGB(208, 208, 208),
    .pressedFace = RGB(184, 184, 184),
    .trackPressed = RGB(200, 200, 200),
    .arrowFace = RGB(208, 208, 208),
    .arrowPressed = RGB(96, 96, 96),
    .arrowInk = RGB(48, 48, 48),
    .arrowInkDisabled = RGB(168, 168, 168),
    .thumbFace = RGB(144, 144, 144),
    .thumbDragged = RGB(112, 112, 112),
    .scrollEdge = RGB(192, 192, 192),
    .tooltipPaper = RGB(255, 255, 225),
    .infoMark = InfoBlue,
    .errorMark = ErrorRed,
    .warningMark = WarningAmber,
    .markInk = IconMark,
};

const Palette Night{
    .paper = RGB(30, 32, 36),
    .ink = RGB(226, 226, 222),
    .selection = RGB(62, 94, 160),
    .lightInk = RGB(240, 240, 240),
    .greyInk = RGB(138, 138, 144),
    .greyOnSelection = RGB(150, 162, 196),
    .face = RGB(44, 46, 52),
    .edge = RGB(84, 86, 94),
    .hotFace = RGB(58, 61, 68),
    .checkedFace = RGB(70, 74, 82),
    .pressedFace = RGB(88, 92, 102),
    .trackPressed = RGB(66, 69, 76),
    .arrowFace = RGB(66, 69, 76),
    .arrowPressed = RGB(150, 154, 164),
    .arrowInk = RGB(208, 208, 212),
    .arrowInkDisabled = RGB(96, 98, 106),
    .thumbFace = RGB(108, 112, 122),
    .thumbDragged = RGB(140, 144, 156),
    .scrollEdge = RGB(72, 74, 82),
    .tooltipPaper = RGB(56, 54, 42),
    .infoMark = InfoBlue,
    .errorMark = ErrorRed,
    .warningMark = WarningAmber,
    .markInk = IconMark,
};

const Palette& Current() { return g_night ? Night : Day; }

}  // namespace platform::user::palette

namespace palette = platform::user::palette;
namespace gdi = platform::gdi;

namespace {

constexpr std::array<int, 5> SysColorIndices{COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT,
                                             COLOR_GRAYTEXT};

// One brush per system colour, made once and kept in the colour of the
// look chosen; DeleteObject leaves them alone.
gdi::Brush* SysBrush(size_t slot)
{
    static std::array<gdi::Brush*, SysColorIndices.size()> brushes{};
    if (!brushes[slot]) {
        auto* b = new gdi::Brush;
        b->stock = true;
        b->color = GetSysColor(SysColorIndices[slot]);
        gdi::RegisterObject(b);
        brushes[slot] = b;
    }
    return brushes[slot];
}

}  // namespace

// The shared look of the controls, so that what a program draws itself
// matches them.
DWORD GetSysColor(int index)
{
    const palette::Palette& p = palette::Current();
    switch (index) {
    case COLOR_WINDOW: return p.paper;
    case COLOR_WINDOWTEXT: return p.ink;
    case COLOR_HIGHLIGHT: return p.selection;
    case COLOR_HIGHLIGHTTEXT: return p.lightInk;
    case COLOR_GRAYTEXT: return p.greyInk;
    default: return p.ink;
    }
}

HBRUSH GetSysColorBrush(int index)
{
    for (size_t slot = 0; slot < SysColorIndices.size(); ++slot)
        if (SysColorIndices[slot] == index) return SysBrush(slot);
    return nullptr;
}

int GetSysColorScheme() { return palette::g_night ? SYSCOLOR_SCHEME_NIGHT : SYSCOLOR_SCHEME_DAY; }

BOOL SetSysColorScheme(int scheme)
{
    if (scheme != SYSCOLOR_SCHEME_DAY && scheme != SYSCOLOR_SCHEME_NIGHT) return FALSE;
    if (scheme == GetSysColorScheme()) return TRUE;
    palette::g_night = scheme == SYSCOLOR_SCHEME_NIGHT;
    const palette::Palette& p = palette::Current();
    gdi::SetLook(gdi::Look{palette::g_night, p.ink, p.paper});
    for (size_t slot = 0; slot < SysColorIndices.size(); ++slot) SysBrush(slot)->color = GetSysColor(SysColorIndices[slot]);
    // A window may be destroyed by what it does on hearing of it.
    const std::vector<HWND> windows = platform::user::TopLevelWindows();
    for (HWND w : windows)
        if (IsWindow(w)) SendMessageW(w, WM_SYSCOLORCHANGE, 0, 0);
    if (platform::backend::Screen* screen = gdi::CurrentScreen())
        platform::user::ExposeScreenArea(RECT{0, 0, screen->width(), screen->height()});
    return TRUE;
}
