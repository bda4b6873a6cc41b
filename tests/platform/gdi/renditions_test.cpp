// Pictures made for each scale and shapes filled at the device resolution:
// a bitmap resource's renditions are chosen by the device size (the one made
// for the scale, else the next larger filtered down, never the bitmap
// enlarged while a larger rendition exists), copied pixel for pixel when made
// for the size and blended by their opacity; renditions that are cut short
// or not larger are left out; smooth shapes are anti-aliased and stay
// inside their outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <set>
#include <vector>

#include "gdi/gdi_internal.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "startup/runtime.h"
#include "support/step_screen.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr WORD FirstResource = 900;

void PutWord(std::vector<uint8_t>& out, unsigned w)
{
    out.push_back(static_cast<uint8_t>(w & 0xFF));
    out.push_back(static_cast<uint8_t>(w >> 8));
}

// Appends a picture in the resource form; pixels 0xAARRGGBB (the base
// picture's top byte is ignored).
void PutPicture(std::vector<uint8_t>& out, int width, int height, const std::vector<uint32_t>& pixels)
{
    PutWord(out, static_cast<unsigned>(width));
    PutWord(out, static_cast<unsigned>(height));
    for (uint32_t p : pixels)
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(p >> shift));
}

std::vector<uint32_t> Solid(int width, int height, uint32_t pixel)
{
    return std::vector<uint32_t>(static_cast<size_t>(width) * height, pixel);
}

// The framebuffer of a fresh white screen at the scale after draw ran on a
// whole-screen context.
struct Frame {
    int width = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFFu; }
};

Frame Draw(double scale, const std::function<void(HDC)>& draw)
{
    StepSource steps;
    EXPECT_TRUE(StartStepScreen(steps, 64, 64, u"renditions", scale));
    Frame frame;
    platform::backend::Screen* screen = platform::startup::RunningScreen();
    if (!screen) return frame;
    HDC dc = GetDC(nullptr);
    const RECT all{0, 0, 64, 64};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    draw(dc);
    ReleaseDC(nullptr, dc);
    frame.width = screen->deviceWidth();
    frame.pixels.assign(screen->pixels(), screen->pixels() + static_cast<size_t>(frame.width) * screen->deviceHeight());
    Platform_Stop();
    return frame;
}

// Copies the bitmap resource id (width x height) to logical x, y as the
// controls copy pictures: through a memory context.
void CopyResource(HDC dc, WORD id, int x, int y, int width, int height)
{
    HBITMAP bitmap = LoadBitmapW(Platform_ModuleInstance(), MAKEINTRESOURCEW(id));
    ASSERT_NE(bitmap, nullptr);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(dc, x, y, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

int Device(int logical, double scale) { return static_cast<int>(std::lround(logical * scale)); }

TEST(Renditions, TheOneMadeForTheScaleOrTheNextLargerIsDrawnNeverTheBitmapEnlarged)
{
    // A 4 x 4 red bitmap with renditions for 1.25, 1.5, 2 and 4, each a
    // colour of its own, so the colour drawn tells which one was chosen.
    constexpr uint32_t Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, Yellow = 0xFFFF00, Cyan = 0x00FFFF;
    static std::vector<uint8_t> resource;
    resource.clear();
    PutPicture(resource, 4, 4, Solid(4, 4, Red));
    PutPicture(resource, 5, 5, Solid(5, 5, 0xFF000000u | Green));
    PutPicture(resource, 16, 16, Solid(16, 16, 0xFF000000u | Cyan));
    PutPicture(resource, 8, 8, Solid(8, 8, 0xFF000000u | Yellow));
    PutPicture(resource, 6, 6, Solid(6, 6, 0xFF000000u | Blue));
    Platform_RegisterResource(RT_BITMAP, FirstResource, resource.data(), resource.size());

    const struct {
        double scale;
        uint32_t drawn;
    } cases[] = {{1.0, Red}, {1.25, Green}, {1.5, Blue}, {1.75, Yellow}, {2.0, Yellow}, {3.0, Cyan}, {4.0, Cyan}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        const Frame f = Draw(c.scale, [](HDC dc) { CopyResource(dc, FirstResource, 3, 5, 4, 4); });
        const int left = Device(3, c.scale), top = Device(5, c.scale), right = Device(7, c.scale), bottom = Device(9, c.scale);
        for (int y = top - 1; y <= bottom; ++y)
            for (int x = left - 1; x <= right; ++x) {
                const bool inside = x >= left && x < right && y >= top && y < bottom;
                ASSERT_EQ(f.at(x, y), inside ? c.drawn : kWhite) << x << "," << y;
            }
    }
}

TEST(Renditions, OneMadeForTheSizeIsCopiedPixelForPixelAndBlendedByItsOpacity)
{
    // A 2 x 2 bitmap with a 4 x 4 rendition of sixteen colours, one of
    // them black at half opacity.
    std::vector<uint32_t> pixels;
    for (uint32_t i = 0; i < 16; ++i) pixels.push_back(0xFF000000u | (i * 16) << 16 | (255 - i * 16) << 8 | 0x40);
    pixels[5] = 0x80000000u;
    static std::vector<uint8_t> resource;
    resource.clear();
    PutPicture(resource, 2, 2, Solid(2, 2, 0));
    PutPicture(resource, 4, 4, pixels);
    Platform_RegisterResource(RT_BITMAP, FirstResource + 1, resource.data(), resource.size());
    const Frame f = Draw(2.0, [](HDC dc) { CopyResource(dc, FirstResource + 1, 5, 6, 2, 2); });
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const size_t i = static_cast<size_t>(y) * 4 + x;
            const uint32_t expected = i == 5 ? 0x7F7F7Fu : pixels[i] & 0xFFFFFFu;
            EXPECT_EQ(f.at(10 + x, 12 + y), expected) << x << "," << y;
        }
}

TEST(Renditions, ThoseCutShortOrNotLargerAreLeftOut)
{
    // Each resource: a 4 x 4 red bitmap and one blue rendition that must
    // not be used, so scale 2 enlarges the red bitmap.
    const struct {
        const char* name;
        int width, height;
        size_t cut;  // bytes taken off the end
    } cases[] = {{"cut short", 8, 8, 1}, {"as large as the bitmap", 4, 4, 0}, {"empty", 0, 0, 0}};
    static std::vector<std::vector<uint8_t>> resources;
    resources.clear();
    WORD id = FirstResource + 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes;
        PutPicture(bytes, 4, 4, Solid(4, 4, 0xFF0000));
        PutPicture(bytes, c.width, c.height, Solid(c.width, c.height, 0xFF0000FFu));
        bytes.resize(bytes.size() - c.cut);
        resources.push_back(bytes);
        Platform_RegisterResource(RT_BITMAP, id, resources.back().data(), resources.back().size());
        const Frame f = Draw(2.0, [id](HDC dc) { CopyResource(dc, id, 2, 2, 4, 4); });
        for (int y = 4; y < 12; ++y)
            for (int x = 4; x < 12; ++x) ASSERT_EQ(f.at(x, y), 0xFF0000u) << x << "," << y;
        ++id;
    }
}

TEST(SmoothShapes, ACircleIsAntiAliasedAtTheDeviceResolutionAndStaysInItsBox)
{
    using platform::gdi::CircleContour;
    for (double scale : {1.5, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        // A disc of radius 4.5 about (10.5, 10.5), and a ring of width 1
        // about (30.5, 10.5).
        const Frame f = Draw(scale, [](HDC dc) {
            platform::gdi::FillSmooth(dc, {CircleContour(10.5, 10.5, 4.5)}, 0);
            platform::gdi::FillSmooth(dc, {CircleContour(30.5, 10.5, 4.5), CircleContour(30.5, 10.5, 3.5)}, 0);
        });
        std::set<uint32_t> levels;
        double cover = 0;
        for (int y = 0; y < Device(25, scale); ++y)
            for (int x = 0; x < Device(21, scale); ++x) {
                const uint32_t p = f.at(x, y);
                if (p == kWhite) continue;
                levels.insert(p);
                const bool inBox =
                    x >= Device(6, scale) && x < Device(15, scale) && y >= Device(6, scale) && y < Device(15, scale);
                EXPECT_TRUE(inBox) << "ink outside the disc's box at " << x << "," << y;
                cover += (255 - (p & 0xFF)) / 255.0;
            }
        EXPECT_GE(levels.size(), 4u) << "edges are shades of grey";
        const double area = std::numbers::pi * 4.5 * 4.5 * scale * scale;
        EXPECT_NEAR(cover, area, area * 0.02) << "the disc covers its area";
        const int cx = Device(30, scale) + 1, cy = Device(10, scale) + 1;
        EXPECT_EQ(f.at(cx, cy), kWhite) << "the ring's middle is left clear";
        uint32_t darkest = kWhite;
        for (int y = Device(5, scale); y < Device(8, scale); ++y)
            darkest = std::min(darkest, f.at(static_cast<int>(std::lround(30.5 * scale)), y));
        EXPECT_LT(darkest & 0xFF, 0x20u) << "the ring is drawn";
    }
}

}  // namespace
