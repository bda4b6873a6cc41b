// Pictures on a scaled screen: a 96 x 16 strip copied at scale 2 and 4 from
// its renditions (the one made for the scale) beside the same strip without
// renditions, enlarged with the filter, and a smooth disc beside a plain
// rectangle of the same size. Compare the times as ratios within one run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "gdi/gdi_internal.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "startup/runtime.h"
#include "support/step_screen.h"

namespace {

// Builds two bitmap resources in memory and registers them, then times copying a 96 x 16 strip
// from a memory context onto a 240 x 320 step screen at the scale given by the argument, and a
// smoothly filled circle against FillRect of the same box. The resource with renditions holds the
// base picture followed by copies at twice and four times its size with partial alpha; the one
// without holds only the base, whose alpha is zero. RegisterPictures must run before LoadBitmapW,
// and each benchmark starts its own screen and stops the platform at the end.
constexpr int Width = 96, Height = 16;
constexpr WORD WithRenditions = 950, WithoutRenditions = 951;

// Writes the low 16 bits of w, low byte first; higher bits are dropped.
void PutWord(std::vector<uint8_t>& out, unsigned w)
{
    out.push_back(static_cast<uint8_t>(w & 0xFF));
    out.push_back(static_cast<uint8_t>(w >> 8));
}

// A picture in the resource form, a gradient with some of it see-through.
void PutPicture(std::vector<uint8_t>& out, int width, int height, bool opacity)
{
    PutWord(out, static_cast<unsigned>(width));
    PutWord(out, static_cast<unsigned>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // With opacity, pixels where x + y is a multiple of 5 get alpha 0x80 and the rest
            // 0xFF; without it, every alpha is 0.
            const uint32_t alpha = opacity ? ((x + y) % 5 == 0 ? 0x80u : 0xFFu) : 0u;
            // Bits 16 to 23 ramp with x and the low byte with y, e.g. x = 48 of 96 gives 48 * 255
            // / 96 = 127.
            const uint32_t p =
                alpha << 24 | static_cast<uint32_t>(x * 255 / width) << 16 | static_cast<uint32_t>(y * 255 / height);
            for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(p >> shift));
        }
}

void RegisterPictures()
{
    static std::vector<uint8_t> with, without;
    // The buffers are static, so the pictures are built and registered once per process; later
    // calls return here.
    if (!with.empty()) return;
    PutPicture(without, Width, Height, false);
    // The same base bytes come first, then 192 x 32 and 384 x 64 pictures follow.
    with = without;
    for (int factor : {2, 4}) PutPicture(with, Width * factor, Height * factor, true);
    Platform_RegisterResource(RT_BITMAP, WithRenditions, with.data(), with.size());
    Platform_RegisterResource(RT_BITMAP, WithoutRenditions, without.data(), without.size());
}

void CopyPicture(benchmark::State& state, WORD id)
{
    RegisterPictures();
    StepSource steps;
    if (!StartStepScreen(steps, 240, 320, u"bench", static_cast<double>(state.range(0)))) {
        state.SkipWithError("no screen");
        return;
    }
    HDC dc = GetDC(nullptr);
    HBITMAP bitmap = LoadBitmapW(Platform_ModuleInstance(), MAKEINTRESOURCEW(id));
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Only the 96 x 16 logical area is copied, whichever rendition the bitmap holds.
    for (auto _ : state) BitBlt(dc, 10, 10, Width, Height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, dc);
    Platform_Stop();
}

void PictureFromRendition(benchmark::State& state) { CopyPicture(state, WithRenditions); }
void PictureEnlarged(benchmark::State& state) { CopyPicture(state, WithoutRenditions); }

void Disc(benchmark::State& state, bool smooth)
{
    StepSource steps;
    if (!StartStepScreen(steps, 240, 320, u"bench", static_cast<double>(state.range(0)))) {
        state.SkipWithError("no screen");
        return;
    }
    HDC dc = GetDC(nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
    // A 7 x 7 box, the same square the disc of radius 3.5 centred at 13.5 spans.
    const RECT box{10, 10, 17, 17};
    for (auto _ : state) {
        if (smooth) platform::gdi::FillSmooth(dc, {platform::gdi::CircleContour(13.5, 13.5, 3.5)}, 0);
        else FillRect(dc, &box, brush);
    }
    DeleteObject(brush);
    ReleaseDC(nullptr, dc);
    Platform_Stop();
}

void SmoothDisc(benchmark::State& state) { Disc(state, true); }
void PlainSquare(benchmark::State& state) { Disc(state, false); }

}  // namespace

// The argument is the screen scale handed to StartStepScreen.
BENCHMARK(PictureFromRendition)->Arg(2)->Arg(4);
BENCHMARK(PictureEnlarged)->Arg(2)->Arg(4);
BENCHMARK(SmoothDisc)->Arg(2)->Arg(4);
BENCHMARK(PlainSquare)->Arg(2)->Arg(4);
BENCHMARK_MAIN();
