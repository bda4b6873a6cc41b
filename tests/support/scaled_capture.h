// Pictures of small marks and icons as a scaled screen draws them, for
// tests that check a picture is drawn at the device resolution: a fresh
// headless screen at the scale, something shown on it (a window, or a menu
// or a message box inside its nested loop), and the device pixels of a
// logical rectangle read while it is up. Header-only: users link the
// platform layer.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "platform/platform.h"
#include "platform/runtime.h"
#include "startup/runtime.h"
#include "support/step_screen.h"

namespace scaled {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    size_t colours() const { return std::set<uint32_t>(pixels.begin(), pixels.end()).size(); }
};

// Reads the device pixels of a logical screen rectangle.
inline Picture Grab(const RECT& logical)
{
    Picture p;
    platform::backend::Screen* screen = platform::startup::RunningScreen();
    if (!screen) return p;
    const double scale = static_cast<double>(screen->deviceWidth()) / GetSystemMetrics(SM_CXSCREEN);
    const int left = static_cast<int>(std::lround(logical.left * scale));
    const int top = static_cast<int>(std::lround(logical.top * scale));
    p.width = static_cast<int>(std::lround(logical.right * scale)) - left;
    p.height = static_cast<int>(std::lround(logical.bottom * scale)) - top;
    for (int y = top; y < top + p.height; ++y)
        for (int x = left; x < left + p.width; ++x)
            p.pixels.push_back(screen->pixels()[static_cast<size_t>(y) * screen->deviceWidth() + x] & 0xFFFFFFu);
    return p;
}

// Shows something on a fresh screen of 240 x 320 logical pixels at the
// scale and returns what grab read. show gets the screen's steps (run when
// a nested loop waits for input) and the grab to call once the picture is
// up; it ends whatever it opened.
inline Picture Capture(double scale, const std::function<void(StepSource&, const std::function<void()>&)>& show,
                       const std::function<RECT()>& where)
{
    StepSource steps;
    Picture picture;
    EXPECT_TRUE(StartStepScreen(steps, 240, 320, u"scaled", scale));
    show(steps, [&] { picture = Grab(where()); });
    Platform_Stop();
    return picture;
}

// The box around the pixels that differ from the picture's top left one
// (its background), in the picture's pixels; empty when there are none.
inline RECT InkBox(const Picture& p)
{
    RECT box{p.width, p.height, 0, 0};
    if (p.pixels.empty()) return RECT{0, 0, 0, 0};
    const uint32_t background = p.at(0, 0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y) != background) {
                box.left = std::min<LONG>(box.left, x), box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1), box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box.right > box.left ? box : RECT{0, 0, 0, 0};
}

// What a picture drawn at scale 2 must show against the same picture at
// scale 1 (read over the same logical rectangle, whose top left pixel is
// background): more colours than the scale-1 picture, which is what a copy
// of it made twice as large would have, so the picture was drawn at the
// device resolution; and no ink outside the device pixels of its cell, in
// logical pixels of the rectangle (null: the box the scale-1 picture's ink
// fills).
inline void ExpectSharpInItsCell(const Picture& one, const Picture& two, const RECT* given = nullptr)
{
    ASSERT_EQ(two.width, one.width * 2);
    ASSERT_EQ(two.height, one.height * 2);
    ASSERT_GT(InkBox(one).right, InkBox(one).left) << "the scale-1 picture shows nothing";
    const RECT cell = given ? *given : InkBox(one);
    EXPECT_GT(two.colours(), one.colours()) << "no finer than the scale-1 picture made larger";
    const RECT ink = InkBox(two);
    EXPECT_GT(ink.right, ink.left) << "nothing drawn at scale 2";
    EXPECT_GE(ink.left, cell.left * 2);
    EXPECT_GE(ink.top, cell.top * 2);
    EXPECT_LE(ink.right, cell.right * 2);
    EXPECT_LE(ink.bottom, cell.bottom * 2);
}

}  // namespace scaled
