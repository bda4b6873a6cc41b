// The look of new device contexts and of resource pictures: by day black on
// white and pictures as they are; at night the window manager's ink and
// paper, and pictures drawn with their lightness turned over so that a
// white key with black letters becomes a dark key with light ones.
#include <algorithm>

#include "gdi/gdi_internal.h"

namespace platform::gdi {
namespace {

Look g_look;

// One channel of the turned-over picture: the lightness y (0..255) placed
// between paper (y = 255) and ink (y = 0), the channel's own departure from
// grey added back so colours keep their hue.
uint32_t Channel(int value, int lightness, int paper, int ink)
{
    const int grey = paper + (ink - paper) * (255 - lightness) / 255;
    return static_cast<uint32_t>(std::clamp(value - lightness + grey, 0, 255));
}

}  // namespace

void SetLook(const Look& look) { g_look = look; }

const Look& CurrentLook() { return g_look; }

uint32_t PicturePixel(uint32_t pixel)
{
    if (!g_look.night) return pixel;
    const int r = static_cast<int>((pixel >> 16) & 0xFF), g = static_cast<int>((pixel >> 8) & 0xFF),
              b = static_cast<int>(pixel & 0xFF);
    // Rec. 601 luma in integers: the weights sum to 256.
    const int y = (77 * r + 150 * g + 29 * b) >> 8;
    const COLORREF paper = g_look.paper, ink = g_look.ink;
    return Channel(r, y, GetRValue(paper), GetRValue(ink)) << 16 | Channel(g, y, GetGValue(paper), GetGValue(ink)) << 8 |
           Channel(b, y, GetBValue(paper), GetBValue(ink));
}

}  // namespace platform::gdi
