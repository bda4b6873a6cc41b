// Lines: LineTo draws from the current position up to, but not including,
// the end point, with no gaps; a wide pen draws a square at every pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi.h"

namespace {

// Every picture in the cases below must have kHeight rows of kWidth characters, or the comparison
// in the test fails.
constexpr int kWidth = 9;
constexpr int kHeight = 6;

// What one LineTo leaves on a white 9 x 6 bitmap, as rows of '#' and '.'.
std::vector<std::string> DrawLine(POINT from, POINT to, int penWidth)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, kWidth, kHeight};
    // The white fill means that only pixels set by the pen read back as black.
    FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
    HPEN pen = CreatePen(PS_SOLID, penWidth, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
    std::vector<std::string> rows;
    for (int y = 0; y < kHeight; ++y) {
        std::string row;
        // Only pure black becomes '#'. A grey pixel, such as an anti-aliased edge, reads as '.'.
        for (int x = 0; x < kWidth; ++x) row += GetPixel(dc, x, y) == RGB(0, 0, 0) ? '#' : '.';
        rows.push_back(row);
    }
    POINT now{};
    // MoveToEx reports the previous position in now. This checks that LineTo left the current
    // position at the end point it did not draw, even for a zero-length line.
    MoveToEx(dc, 0, 0, &now);
    EXPECT_EQ(now.x, to.x);
    EXPECT_EQ(now.y, to.y);
    // The pen and bitmap are swapped back out before being deleted, because GDI objects must not
    // be deleted while still selected into a context.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return rows;
}

TEST(Lines, LineToDrawsEveryPixelButTheEndPoint)
{
    struct Case {
        const char* what;
        POINT from, to;
        int penWidth;
        std::vector<std::string> picture;
    };
    // For example, "shallow" runs from (1,1) to (7,4), with dx = 6. It marks six pixels from x = 1
    // to 6 and leaves (7,4) blank. Drawn backwards, it marks (7,4) down to x = 2 and leaves (1,1)
    // blank.
    const Case cases[] = {
        {"shallow", {1, 1}, {7, 4}, 1, {".........", ".#.......", "..##.....", "....##...", "......#..", "........."}},
        {"shallow, drawn backwards",
         {7, 4},
         {1, 1},
         1,
         {".........", "..#......", "...##....", ".....##..", ".......#.", "........."}},
        {"steep", {2, 0}, {4, 5}, 1, {"..#......", "..#......", "...#.....", "...#.....", "....#....", "........."}},
        {"diagonal", {1, 1}, {5, 5}, 1, {".........", ".#.......", "..#......", "...#.....", "....#....", "........."}},
        {"horizontal, backwards",
         {6, 2},
         {2, 2},
         1,
         {".........", ".........", "...####..", ".........", ".........", "........."}},
        {"vertical", {4, 1}, {4, 4}, 1, {".........", "....#....", "....#....", "....#....", ".........", "........."}},
        {"diagonal, two pixels wide",
         {1, 1},
         {4, 4},
         2,
         {".........", ".##......", ".###.....", "..###....", "...##....", "........."}},
        {"a point", {3, 3}, {3, 3}, 1, {".........", ".........", ".........", ".........", ".........", "........."}},
    };
    for (const Case& c : cases) {
        // The case's name appears in any failure message from the comparison.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DrawLine(c.from, c.to, c.penWidth), c.picture);
    }
}

}  // namespace
