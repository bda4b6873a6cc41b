// Drawing on a scaled screen: logical rectangles tile the device pixels
// without holes or overlaps at fractional scales, text is rasterised at the
// device size (finer than an s = 1 picture made larger) and lands inside
// the device pixels of where it was measured, and bitmaps and pictures are
// made larger with a filter that keeps their edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "backend/scale_factor.h"
#include "gdi/gdi_internal.h"
#include "platform/device_caps.h"
#include "platform/gdi.h"
#include "platform/runtime.h"
#include "startup/runtime.h"
#include "support/step_screen.h"

namespace {

using platform::backend::DeviceEdge;

constexpr uint32_t kWhite = 0xFFFFFF;

// The framebuffer after draw ran on a whole-screen context of a fresh
// headless screen of width x height logical pixels at the scale.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Picture Draw(double scale, int width, int height, const std::function<void(HDC)>& draw)
{
    StepSource steps;
    EXPECT_TRUE(StartStepScreen(steps, width, height, u"scale", scale));
    platform::backend::Screen* screen = platform::startup::RunningScreen();
    Picture picture;
    if (!screen) return picture;
    HDC dc = GetDC(nullptr);
    draw(dc);
    ReleaseDC(nullptr, dc);
    picture.width = screen->deviceWidth();
    picture.height = screen->deviceHeight();
    picture.pixels.assign(screen->pixels(), screen->pixels() + static_cast<size_t>(picture.width) * picture.height);
    Platform_Stop();
    return picture;
}

HFONT MakeFont(const char16_t* face, LONG height)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    std::u16string name = face;
    std::copy_n(name.data(), std::min<size_t>(name.size(), LF_FACESIZE - 1), lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

TEST(ScaledScreen, AdjacentRectanglesTileTheDevicePixelsAtEveryScale)
{
    // Columns of one logical pixel up to nine, side by side, in colours that
    // take turns; then the same as rows.
    const int edges[] = {0, 1, 3, 4, 7, 12, 13, 21, 30, 31, 40};
    for (double scale : {1.25, 1.5, 1.75, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        const Picture p = Draw(scale, 64, 64, [&](HDC dc) {
            for (size_t i = 0; i + 1 < std::size(edges); ++i) {
                const RECT column{edges[i], 0, edges[i + 1], 10};
                const RECT row{0, 20 + edges[i], 10, 20 + edges[i + 1]};
                HBRUSH brush = CreateSolidBrush(i % 2 ? RGB(255, 0, 0) : RGB(0, 0, 255));
                FillRect(dc, &column, brush);
                FillRect(dc, &row, brush);
                DeleteObject(brush);
            }
        });
        ASSERT_EQ(p.width, DeviceEdge(64, scale));
        // Every device pixel of the columns' span has its column's colour:
        // no white gap, and each boundary where the logical one maps.
        for (size_t i = 0; i + 1 < std::size(edges); ++i) {
            const uint32_t want = i % 2 ? 0xFF0000 : 0x0000FF;
            for (int x = DeviceEdge(edges[i], scale); x < DeviceEdge(edges[i + 1], scale); ++x)
                ASSERT_EQ(p.at(x, 0), want) << "column " << i << " device x " << x;
            for (int y = DeviceEdge(20 + edges[i], scale); y < DeviceEdge(20 + edges[i + 1], scale); ++y)
                ASSERT_EQ(p.at(0, y), want) << "row " << i << " device y " << y;
        }
        // Nothing spills past the last logical edge.
        EXPECT_EQ(p.at(DeviceEdge(40, scale), 0), kWhite);
        EXPECT_EQ(p.at(DeviceEdge(10, scale), DeviceEdge(20, scale)), kWhite);
    }
}

// Text of a real face drawn at 2 and at 1; the 1 picture doubled pixel for
// pixel is what a screen that scaled a small rendering up would show.
TEST(ScaledScreen, TextIsRasterisedAtTheDeviceSizeNotMadeLargerFromASmallRendering)
{
    const std::u16string text = u"Scale the glyphs, sharp and small: 0123456789";
    auto draw = [&](HDC dc) {
        HFONT font = MakeFont(u"DejaVu Sans", 13);
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        ExtTextOutW(dc, 3, 4, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
        SelectObject(dc, old);
        DeleteObject(font);
    };
    const Picture one = Draw(1.0, 320, 24, draw);
    const Picture two = Draw(2.0, 320, 24, draw);
    ASSERT_EQ(two.width, 640);
    ASSERT_EQ(two.height, 48);

    // A doubled picture never differs within a 2 x 2 block; the text
    // rasterised at 2 does, at many places (edges at odd device pixels).
    int inkBlocks = 0, splitBlocks = 0;
    std::set<uint32_t> greysTwo, greysOne;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint32_t a = two.at(2 * x, 2 * y), b = two.at(2 * x + 1, 2 * y), c = two.at(2 * x, 2 * y + 1),
                           d = two.at(2 * x + 1, 2 * y + 1);
            if (a == kWhite && b == kWhite && c == kWhite && d == kWhite) continue;
            ++inkBlocks;
            if (a != b || a != c || a != d) ++splitBlocks;
        }
    for (uint32_t p : two.pixels) greysTwo.insert(p);
    for (uint32_t p : one.pixels) greysOne.insert(p);
    ASSERT_GT(inkBlocks, 200);
    EXPECT_GT(splitBlocks * 2, inkBlocks) << splitBlocks << " of " << inkBlocks << " inked blocks have edges inside them";
    EXPECT_GT(greysTwo.size(), greysOne.size());

    // Where the text lands agrees with where it was measured: the ink at 2
    // lies within the device pixels of the text cell, and spans about as
    // much as the s = 1 ink doubled.
    auto inkColumns = [](const Picture& p) {
        int first = p.width, last = -1;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.at(x, y) != kWhite) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return std::make_pair(first, last);
    };
    const auto [firstOne, lastOne] = inkColumns(one);
    const auto [firstTwo, lastTwo] = inkColumns(two);
    EXPECT_NEAR(firstTwo, 2 * firstOne, 2);
    EXPECT_NEAR(lastTwo, 2 * lastOne + 1, 4);
}

TEST(ScaledScreen, TextFittedToItsRectangleIsNotClippedAtFractionalScales)
{
    // DT_CALCRECT measures in logical pixels; drawing into exactly that
    // rectangle, clipped, must show the same picture as drawing unclipped.
    const std::u16string texts[] = {u"Version 1.4 (build 2026)", u"Font:", u"Size:", u"\u05e9\u05dc\u05d5\u05dd Hebrew",
                                    u"Gap: 12 px"};
    for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0})
        for (const std::u16string& text : texts) {
            SCOPED_TRACE(testing::Message() << scale << " " << std::string(text.begin(), text.end()));
            auto draw = [&](UINT extra) {
                return [&, extra](HDC dc) {
                    HFONT font = MakeFont(u"", 16);
                    HGDIOBJ old = SelectObject(dc, font);
                    SetBkMode(dc, TRANSPARENT);
                    RECT r{5, 5, 300, 40};
                    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
                    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX | extra);
                    SelectObject(dc, old);
                    DeleteObject(font);
                };
            };
            const Picture clipped = Draw(scale, 320, 48, draw(0));
            const Picture free = Draw(scale, 320, 48, draw(DT_NOCLIP));
            const auto differ = std::mismatch(clipped.pixels.begin(), clipped.pixels.end(), free.pixels.begin());
            const auto at = differ.first - clipped.pixels.begin();
            EXPECT_TRUE(differ.first == clipped.pixels.end())
                << "cut at device pixel " << at % clipped.width << ", " << at / clipped.width;
        }
}

TEST(ScaledScreen, BitmapsAreMadeLargerWithTheirEdgesKept)
{
    // A 4 x 4 checker of 2 x 2 squares, black and white.
    auto draw = [](HDC dc) {
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
        HGDIOBJ old = SelectObject(memory, bitmap);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) SetPixel(memory, x, y, ((x / 2 + y / 2) % 2) ? RGB(255, 255, 255) : RGB(0, 0, 0));
        BitBlt(dc, 1, 1, 4, 4, memory, 0, 0, SRCCOPY);
        StretchBlt(dc, 10, 1, 8, 8, memory, 0, 0, 4, 4, SRCCOPY);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
    };
    // At 2, every source pixel is exactly two by two device pixels.
    const Picture two = Draw(2.0, 24, 12, draw);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint32_t want = ((x / 4 + y / 4) % 2) ? 0xFFFFFF : 0x000000;
            ASSERT_EQ(two.at(2 + x, 2 + y), want) << x << "," << y;
        }
    // At 1.5 the squares stay pure where they are whole: only a pixel that
    // straddles a square's edge may mix the two colours, and no pixel of
    // the copy is outside its device rectangle.
    const Picture half = Draw(1.5, 24, 12, draw);
    const int left = DeviceEdge(10, 1.5), right = DeviceEdge(18, 1.5);
    for (int y = DeviceEdge(1, 1.5); y < DeviceEdge(9, 1.5); ++y)
        for (int x = left; x < right; ++x) {
            const double u = ((x + 0.5) / 1.5 - 10) / 4, v = ((y + 0.5) / 1.5 - 1) / 4;  // in squares
            const double fu = u - static_cast<int>(u), fv = v - static_cast<int>(v);
            const bool nearEdge = fu < 0.2 || fu > 0.8 || fv < 0.2 || fv > 0.8;
            if (nearEdge) continue;
            const uint32_t want = ((static_cast<int>(u) + static_cast<int>(v)) % 2) ? 0xFFFFFF : 0x000000;
            EXPECT_EQ(half.at(x, y), want) << x << "," << y;
        }
    EXPECT_EQ(half.at(right, DeviceEdge(4, 1.5)), kWhite);
}

// A picture with transparent pixels (a toolbar's image) over red: at 2 each
// pixel is two by two, the transparent ones leave the red; at 1.5 a device
// pixel half over a transparent pixel is half red.
TEST(ScaledScreen, PicturesWithTransparentPixelsLetTheirShareOfTheScreenShow)
{
    constexpr uint32_t Key = 0xFF000000u;
    const uint32_t picture[] = {0x0000FF, Key, 0x0000FF, Key};  // 4 x 1
    auto draw = [&](HDC dc) {
        const RECT all{0, 0, 16, 8};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &all, red);
        DeleteObject(red);
        platform::gdi::DrawPixels(dc, 2, 2, 4, 1, picture, Key);
    };
    const Picture one = Draw(1.0, 16, 8, draw);
    EXPECT_EQ(one.at(2, 2), 0x0000FFu);
    EXPECT_EQ(one.at(3, 2), 0xFF0000u);
    const Picture two = Draw(2.0, 16, 8, draw);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(two.at(4 + x, 5), (x / 2) % 2 ? 0xFF0000u : 0x0000FFu) << x;
    const Picture half = Draw(1.5, 16, 8, draw);
    // Logical 2 covers device 3 up to 4.5: device 3 blue, device 4 half blue
    // and half red, device 5 red.
    EXPECT_EQ(half.at(3, 3), 0x0000FFu);
    const uint32_t mixed = half.at(4, 3);
    EXPECT_NEAR(static_cast<int>(mixed >> 16), 128, 2);
    EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 128, 2);
    EXPECT_EQ(half.at(5, 3), 0xFF0000u);
}

TEST(ScaledScreen, AtScaleOneTheFramebufferIsTheLogicalScreen)
{
    const Picture p = Draw(1.0, 30, 20, [](HDC dc) {
        const RECT r{3, 4, 7, 9};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    });
    ASSERT_EQ(p.width, 30);
    ASSERT_EQ(p.height, 20);
    int black = 0;
    for (uint32_t px : p.pixels) black += px == 0;
    EXPECT_EQ(black, 4 * 5);
}

TEST(ScaledScreen, DeviceCapsTellTheLogicalAndTheDeviceSize)
{
    // A drawing that wants device resolution learns the scale from the two
    // sizes; a memory bitmap holds its logical size at any scale.
    struct Case {
        double scale;
        int deviceWidth, deviceHeight;
    };
    for (const Case& c : {Case{1.0, 64, 40}, Case{1.5, 96, 60}, Case{2.0, 128, 80}}) {
        SCOPED_TRACE(c.scale);
        int caps[4] = {}, memoryCaps[2] = {};
        Draw(c.scale, 64, 40, [&](HDC dc) {
            caps[0] = GetDeviceCaps(dc, HORZRES);
            caps[1] = GetDeviceCaps(dc, VERTRES);
            caps[2] = GetDeviceCaps(dc, DESKTOPHORZRES);
            caps[3] = GetDeviceCaps(dc, DESKTOPVERTRES);
            HDC memory = CreateCompatibleDC(dc);
            HBITMAP bitmap = CreateCompatibleBitmap(dc, 10, 7);
            HGDIOBJ old = SelectObject(memory, bitmap);
            memoryCaps[0] = GetDeviceCaps(memory, DESKTOPHORZRES);
            memoryCaps[1] = GetDeviceCaps(memory, DESKTOPVERTRES);
            SelectObject(memory, old);
            DeleteObject(bitmap);
            DeleteDC(memory);
        });
        EXPECT_EQ(caps[0], 64);
        EXPECT_EQ(caps[1], 40);
        EXPECT_EQ(caps[2], c.deviceWidth);
        EXPECT_EQ(caps[3], c.deviceHeight);
        EXPECT_EQ(memoryCaps[0], 10);
        EXPECT_EQ(memoryCaps[1], 7);
    }
}

}  // namespace
