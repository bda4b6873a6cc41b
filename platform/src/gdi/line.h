// The pixels of a straight line, shared by LineTo and the pictures the
// window manager draws for itself.
#pragma once

#include <cstdlib>

namespace platform::gdi {

// Calls plot(x, y) for each pixel of the line from (x0, y0) to (x1, y1), in
// order from the start, with no gaps and one pixel per step along the longer
// axis. The end point is plotted only when withEnd is true.
template <typename Plot> void ForEachLinePixel(int x0, int y0, int x1, int y1, bool withEnd, Plot&& plot)
{
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        if (x0 == x1 && y0 == y1) {
            if (withEnd) plot(x0, y0);
            return;
        }
        plot(x0, y0);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

}  // namespace platform::gdi
