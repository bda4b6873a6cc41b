// The standard toolbar images (cut, copy, paste, undo, redo, delete, new,
// open, save, print preview, properties, help, find, replace, print),
// drawn here with a few lines and boxes each in the classic sixteen
// colours, on a transparent background. The large set is the small one
// drawn twice as large.
//
// FIXME: these images bring no renditions for scaled screens, so a scaled
// bar enlarges them with the filter; the reader shows none of them.
#include <array>

#include "gdi/line.h"
#include "platform/commctrl.h"
#include "user/toolbar.h"

namespace platform::user {
namespace {

constexpr int Size = 16;
constexpr int Count = 15;

constexpr uint32_t Black = 0x000000, White = 0xFFFFFF, Grey = 0x808080, Silver = 0xC0C0C0;
constexpr uint32_t Navy = 0x000080, Blue = 0x0000FF, Red = 0xFF0000, Maroon = 0x800000;
constexpr uint32_t Yellow = 0xFFFF00, Olive = 0x808000, Teal = 0x008080;

// One 16 x 16 picture.
class Canvas {
public:
    Canvas() { pixels_.fill(Transparent); }

    void dot(int x, int y, uint32_t c)
    {
        // Coordinates outside the 16 x 16 picture are dropped, so shapes may run past the edges:
        // Replace draws its binoculars at an offset of (-1, -2), which puts their top rows and
        // left edge outside the picture.
        if (x >= 0 && x < Size && y >= 0 && y < Size) pixels_[static_cast<size_t>(y * Size + x)] = c;
    }
    void fill(int x0, int y0, int x1, int y1, uint32_t c)
    {
        // Both corners are inclusive: fill(2, 3, 5, 3) paints one row of four pixels. Corners
        // given in reverse order paint nothing.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) dot(x, y, c);
    }
    void frame(int x0, int y0, int x1, int y1, uint32_t c)
    {
        line(x0, y0, x1, y0, c);
        line(x0, y1, x1, y1, c);
        line(x0, y0, x0, y1, c);
        line(x1, y0, x1, y1, c);
    }
    void box(int x0, int y0, int x1, int y1, uint32_t face, uint32_t edge)
    {
        fill(x0, y0, x1, y1, face);
        frame(x0, y0, x1, y1, edge);
    }
    void line(int x0, int y0, int x1, int y1, uint32_t c)
    {
        gdi::ForEachLinePixel(x0, y0, x1, y1, true, [&](int x, int y) { dot(x, y, c); });
    }
    void ring(int cx, int cy, int r, uint32_t c)
    {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x) {
                const int d = x * x + y * y;
                // Keeps the points whose squared distance from the centre lies within r of r
                // squared. For r = 2 that is 2 to 6, so (1, 1) and (2, 1) are drawn while (0, 0)
                // and (2, 2) are not.
                if (d <= r * r + r && d >= r * r - r) dot(cx + x, cy + y, c);
            }
    }
    void disc(int cx, int cy, int r, uint32_t c)
    {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (x * x + y * y <= r * r + r) dot(cx + x, cy + y, c);
    }
    // A sheet of paper with text lines and a folded corner.
    void sheet(int x0, int y0, int x1, int y1)
    {
        box(x0, y0, x1, y1, White, Black);
        line(x1 - 3, y0, x1, y0 + 3, Black);
        // Clears the corner above the fold's diagonal back to Transparent: two rows of three
        // pixels here, then one pixel below them.
        fill(x1 - 2, y0, x1, y0 + 1, Transparent);
        dot(x1, y0 + 2, Transparent);
        line(x1 - 3, y0, x1 - 3, y0 + 3, Black);
        line(x1 - 3, y0 + 3, x1, y0 + 3, Black);
        // Text lines fall on every second row from y0 + 5 down to y1 - 2. For New's sheet(3, 1,
        // 12, 14) they are rows 6, 8, 10 and 12, each running from x = 5 to x = 10.
        for (int y = y0 + 5; y <= y1 - 2; y += 2) line(x0 + 2, y, x1 - 2, y, Grey);
    }
    const std::array<uint32_t, Size * Size>& pixels() const { return pixels_; }

private:
    std::array<uint32_t, Size * Size> pixels_;
};

void Cut(Canvas& c)
{
    c.line(4, 1, 8, 8, Black);
    c.line(11, 1, 7, 8, Black);
    c.line(5, 1, 8, 7, Grey);
    c.line(10, 1, 7, 7, Grey);
    c.ring(5, 12, 2, Navy);
    c.ring(10, 12, 2, Navy);
    c.line(7, 9, 6, 10, Navy);
    c.line(8, 9, 9, 10, Navy);
}

void Copy(Canvas& c)
{
    c.sheet(1, 1, 9, 11);
    c.sheet(6, 4, 14, 14);
}

void Paste(Canvas& c)
{
    c.box(2, 2, 11, 14, Olive, Black);
    c.box(5, 1, 8, 3, Silver, Black);
    c.sheet(7, 6, 14, 15);
}

void Arrow(Canvas& c, bool left)
{
    // A hooked arrow: up from the bottom, over the top, pointing sideways.
    auto x = [left](int v) { return left ? v : 15 - v; };
    c.line(x(12), 12, x(12), 8, Navy);
    c.line(x(13), 12, x(13), 8, Navy);
    c.line(x(12), 7, x(10), 5, Navy);
    c.line(x(13), 7, x(11), 4, Navy);
    c.line(x(10), 5, x(4), 5, Navy);
    c.line(x(11), 4, x(4), 4, Navy);
    // The head is four vertical strokes that widen away from the tip. With left set, column 1
    // covers rows 4 and 5 and column 4 covers rows 1 to 8.
    for (int i = 0; i < 4; ++i) c.line(x(1 + i), 4 - i, x(1 + i), 5 + i, Navy);
}

void Delete(Canvas& c)
{
    // Two passes, shifted by one pixel, thicken each diagonal of the cross to two pixels before
    // the darker lines are laid over it.
    for (int d = 0; d < 2; ++d) {
        c.line(3 + d, 3, 12, 12 - d, Red);
        c.line(12 - d, 3, 3, 12 - d, Red);
    }
    c.line(3, 4, 11, 12, Maroon);
    c.line(12, 4, 4, 12, Maroon);
}

void New(Canvas& c) { c.sheet(3, 1, 12, 14); }

void Open(Canvas& c)
{
    c.box(1, 4, 12, 13, Olive, Black);
    c.fill(2, 3, 5, 3, Olive);
    c.line(1, 3, 1, 4, Black);
    c.line(2, 2, 5, 2, Black);
    c.line(6, 3, 6, 3, Black);
    // The open flap.
    for (int y = 7; y <= 13; ++y) c.line(3 + (13 - y) / 2, y, 14 - (13 - y) / 3, y, Yellow);
    c.line(3, 13, 6, 7, Black);
    c.line(6, 7, 15, 7, Black);
    c.line(15, 7, 12, 13, Black);
}

void Save(Canvas& c)
{
    c.box(1, 1, 14, 14, Navy, Black);
    c.box(4, 2, 11, 7, White, Black);
    c.line(5, 4, 10, 4, Grey);
    c.box(5, 10, 10, 14, Silver, Black);
    c.fill(6, 11, 7, 13, Navy);
}

void PrintPreview(Canvas& c)
{
    c.sheet(1, 1, 10, 14);
    c.disc(10, 9, 3, White);
    c.ring(10, 9, 3, Black);
    c.line(12, 12, 14, 14, Black);
    c.line(13, 12, 15, 14, Black);
}

void Properties(Canvas& c)
{
    c.box(1, 2, 14, 13, White, Black);
    c.fill(2, 3, 13, 5, Navy);
    for (int y = 7; y <= 11; y += 2) {
        c.fill(3, y, 4, y, Teal);
        c.line(6, y, 12, y, Grey);
    }
}

void Help(Canvas& c)
{
    c.disc(7, 7, 7, Blue);
    const char* glyph[] = {"..www...", ".ww.ww..", ".....ww.", "....ww..", "...ww...", "...ww...", "........", "...ww..."};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (glyph[y][x] == 'w') c.dot(x + 4, y + 3, White);
}

void Binoculars(Canvas& c, int dx, int dy)
{
    // The two barrels sit 6 pixels apart, and the grey bridge at dx + 5 and dx + 6 joins them in
    // the gap between.
    for (int side : {0, 6}) {
        c.box(dx + side + 1, dy + 2, dx + side + 4, dy + 6, Black, Black);
        c.disc(dx + side + 2, dy + 9, 2, Black);
        c.dot(dx + side + 2, dy + 9, Teal);
        c.dot(dx + side + 3, dy + 8, Teal);
    }
    c.fill(dx + 5, dy + 4, dx + 6, dy + 8, Grey);
}

void Find(Canvas& c) { Binoculars(c, 1, 1); }

void Replace(Canvas& c)
{
    Binoculars(c, -1, -2);
    c.sheet(9, 6, 15, 15);
}

void Print(Canvas& c)
{
    c.box(4, 1, 11, 7, White, Black);
    c.line(6, 3, 9, 3, Grey);
    c.line(6, 5, 9, 5, Grey);
    c.box(1, 7, 14, 12, Silver, Black);
    c.dot(12, 9, Red);
    c.box(4, 11, 11, 14, White, Black);
}

}  // namespace

BarImage StandardImages(UINT_PTR id)
{
    // Any other id gets an empty BarImage.
    if (id != IDB_STD_SMALL_COLOR && id != IDB_STD_LARGE_COLOR) return {};
    using Draw = void (*)(Canvas&);
    // The order of this table is the order of images in the strip: picture k starts at x = k *
    // Size * scale. Count must equal the number of entries.
    static const std::array<Draw, Count> pictures = {&Cut,
                                                     &Copy,
                                                     &Paste,
                                                     [](Canvas& c) { Arrow(c, true); },
                                                     [](Canvas& c) { Arrow(c, false); },
                                                     &Delete,
                                                     &New,
                                                     &Open,
                                                     &Save,
                                                     &PrintPreview,
                                                     &Properties,
                                                     &Help,
                                                     &Find,
                                                     &Replace,
                                                     &Print};
    const int scale = id == IDB_STD_LARGE_COLOR ? 2 : 1;
    // The strip is Count pictures side by side: 240 by 16 for the small set and 480 by 32 for the
    // large one.
    BarImage strip{Size * scale * Count, Size * scale, {}, {}};
    strip.pixels.assign(static_cast<size_t>(strip.width) * strip.height, Transparent);
    for (int k = 0; k < Count; ++k) {
        Canvas canvas;
        pictures[static_cast<size_t>(k)](canvas);
        // Each canvas pixel is copied to a scale x scale block. In the large set, strip pixel (5,
        // 3) of a picture reads canvas pixel (2, 1).
        for (int y = 0; y < strip.height; ++y)
            for (int x = 0; x < Size * scale; ++x)
                strip.pixels[static_cast<size_t>(y) * strip.width + k * Size * scale + x] =
                    canvas.pixels()[static_cast<size_t>((y / scale) * Size + x / scale)];
    }
    return strip;
}

}  // namespace platform::user
