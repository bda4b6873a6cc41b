// Some installed bold faces draw a copy of the dotted circle (U+25CC) for
// every Hebrew letter with points; those letters must come from a face that
// really has them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdi.h"

namespace {

// The pixels of one character drawn black on white in a 40 x 40 bitmap.
std::vector<COLORREF> Draw(const char16_t* face, int weight, char16_t c)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 40, 40);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, 40, 40};
    FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
    LOGFONTW lf{};
    lf.lfHeight = 20;
    lf.lfWeight = weight;
    std::u16string name = face;
    name.copy(lf.lfFaceName, LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    ExtTextOutW(dc, 5, 5, 0, nullptr, &c, 1, nullptr);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

// The ink of a drawing cut to its bounding box, as rows of '#' and '.'.
std::vector<std::string> Ink(const std::vector<COLORREF>& pixels)
{
    int left = 40, top = 40, right = -1, bottom = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (pixels[static_cast<size_t>(y * 40 + x)] != RGB(255, 255, 255)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    std::vector<std::string> rows;
    for (int y = top; y <= bottom; ++y) {
        std::string row;
        for (int x = left; x <= right; ++x) row += pixels[static_cast<size_t>(y * 40 + x)] != RGB(255, 255, 255) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Two inks alike: the same size give or take a pixel, and at most a fifth
// of the cells of the smaller one different (hinting moves a few pixels).
bool LooksAlike(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    if (a.empty() || b.empty()) return false;
    if (std::abs(static_cast<int>(a.size()) - static_cast<int>(b.size())) > 1) return false;
    if (std::abs(static_cast<int>(a[0].size()) - static_cast<int>(b[0].size())) > 1) return false;
    const size_t rows = std::min(a.size(), b.size()), columns = std::min(a[0].size(), b[0].size());
    size_t different = 0;
    for (size_t y = 0; y < rows; ++y)
        for (size_t x = 0; x < columns; ++x) different += a[y][x] != b[y][x];
    return different * 5 <= rows * columns;
}

TEST(PlaceholderGlyphs, LettersWithPointsNeverDrawAsTheDottedCircle)
{
    // The default face's bold file here is one such face (from the culmus
    // package); the test holds for any face.
    for (const char16_t* face : {u"", u"Shofar", u"Frank Ruehl CLM"}) {
        const std::vector<COLORREF> circle = Draw(face, FW_BOLD, 0x25CC);
        for (char16_t c : {char16_t(0xFB3B), char16_t(0xFB2A), char16_t(0xFB31)}) {
            const std::vector<COLORREF> letter = Draw(face, FW_BOLD, c);
            EXPECT_FALSE(LooksAlike(Ink(letter), Ink(circle))) << std::hex << static_cast<int>(c);
            EXPECT_NE(letter, std::vector<COLORREF>(1600, RGB(255, 255, 255))) << "something is drawn";
        }
    }
}

}  // namespace
