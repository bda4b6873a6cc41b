// The script's ink line: how many pixel rows of a box hold a pixel of
// another colour than the box's commonest one, and the boxes it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "automation/script.h"
#include "backend/headless/headless_screen.h"
#include "platform/runtime.h"
#include "startup/runtime.h"

namespace {

std::vector<std::string> logged;
void Collect(const char* line, void*) { logged.push_back(line); }

// Runs the lines on the screen; whether every one was understood.
bool RunLines(platform::backend::HeadlessScreen& screen, const std::string& lines)
{
    platform::automation::Script script(std::make_unique<std::istringstream>(lines), screen);
    while (script.step()) { }
    return !script.failed();
}

TEST(Ink, CountsTheRowsOfABoxThatHoldAnythingButItsGround)
{
    using namespace platform;
    auto owned = std::make_unique<backend::HeadlessScreen>(backend::ScreenOptions{240, 320, 1, u"ink", 1.0, {}});
    backend::HeadlessScreen& screen = *owned;
    ASSERT_TRUE(startup::StartScreen(std::move(owned)));
    // White paper, a black block over rows 10 to 14 (columns 20 to 29) and
    // one blue pixel on row 40.
    const int w = screen.deviceWidth();
    uint32_t* pixels = screen.pixels();
    std::fill(pixels, pixels + w * screen.deviceHeight(), 0xFFFFFFFFu);
    for (int y = 10; y < 15; ++y)
        for (int x = 20; x < 30; ++x) pixels[y * w + x] = 0xFF000000u;
    pixels[40 * w + 5] = 0xFF0000FFu;

    logged.clear();
    Platform_SetLogSink(&Collect, nullptr);
    const bool understood = RunLines(screen,
                                     "ink 0 0 100 100\n"  // the block and the pixel
                                     "ink 0 0 100 10\n"   // paper only
                                     "ink 0 0 240 320\n"  // the whole screen
                                     "ink 20 10 30 15\n"  // inside the block: its ground is black
                                     "ink 0 0 25 41\n");  // the block's edge and the pixel, right and bottom left out
    EXPECT_TRUE(understood);
    // Boxes the screen cannot hold, and lines without a box.
    for (const char* refused : {"ink 0 0 241 10\n", "ink -1 0 5 5\n", "ink 5 5 5 9\n", "ink 1 2 3\n", "ink a b c d\n"})
        EXPECT_FALSE(RunLines(screen, refused)) << refused;
    Platform_SetLogSink(nullptr, nullptr);
    startup::StopScreen();

    EXPECT_EQ(logged, (std::vector<std::string>{"ink 0 0 100 100 rows 6", "ink 0 0 100 10 rows 0", "ink 0 0 240 320 rows 6",
                                                "ink 20 10 30 15 rows 0", "ink 0 0 25 41 rows 6"}));
}

}  // namespace
