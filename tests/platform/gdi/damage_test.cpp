// The damaged region of a frame: which parts the screen is asked to show.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "gdi/damage.h"

namespace platform::gdi {
namespace {

// Rectangles are half-open: right and bottom are outside, so {0,0,10,10} covers x and y from 0 to
// 9.
bool Covered(const std::vector<RECT>& parts, int x, int y)
{
    for (const RECT& r : parts)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

// The parts as text, for readable failures.
std::string Text(const std::vector<RECT>& parts)
{
    // Parts are listed in the region's order, so the comparison checks the order of parts as well
    // as their extent.
    std::string text;
    for (const RECT& r : parts)
        text += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                std::to_string(r.bottom) + ")";
    return text;
}

// Parts one pixel apart (116 and 117) join, while parts hundreds of pixels apart stay separate. A
// rectangle bridging two parts joins all three into one. Rectangles with no area, where right
// equals left or bottom is below top, are dropped.
TEST(DamageRegion, KeepsFarPartsApartAndJoinsNearOnes)
{
    struct Case {
        const char* name;
        std::vector<RECT> added;
        std::vector<RECT> parts;
    };
    const Case cases[] = {
        {"a turned page and a scroll bar far from it stay two parts",
         {{600, 30, 1300, 1000}, {1900, 30, 1916, 1000}},
         {{600, 30, 1300, 1000}, {1900, 30, 1916, 1000}}},
        {"glyphs side by side along a line become one part",
         {{100, 10, 108, 26}, {108, 10, 116, 26}, {117, 10, 125, 26}},
         {{100, 10, 125, 26}}},
        {"what lies inside a part adds nothing", {{0, 0, 500, 400}, {10, 10, 20, 20}, {480, 380, 500, 400}}, {{0, 0, 500, 400}}},
        {"overlapping parts become their box", {{0, 0, 100, 100}, {50, 50, 150, 150}}, {{0, 0, 150, 150}}},
        {"two corners of a large screen stay apart",
         {{0, 0, 10, 10}, {1900, 1060, 1920, 1080}},
         {{0, 0, 10, 10}, {1900, 1060, 1920, 1080}}},
        {"a part that grew to reach another joins it too",
         {{0, 0, 1000, 10}, {0, 30, 1000, 40}, {0, 10, 1000, 30}},
         {{0, 0, 1000, 40}}},
        {"empty rectangles are ignored", {{5, 5, 5, 50}, {7, 7, 20, 6}}, {}},
    };
    for (const Case& c : cases) {
        DamageRegion region;
        for (const RECT& r : c.added) region.add(r);
        EXPECT_EQ(Text(region.parts()), Text(c.parts)) << c.name;
    }
}

TEST(DamageRegion, StaysWithinItsCountAndCoversEveryPixelDrawn)
{
    // A fixed seed makes every round, and any failure, repeat exactly.
    std::mt19937 random(7);
    // Small rectangles within a 200-by-200 area, 60 per round, are dense enough to force joins and
    // to push against MaxParts.
    std::uniform_int_distribution<int> position(0, 190), extent(1, 10);
    for (int round = 0; round < 20; ++round) {
        DamageRegion region;
        std::vector<RECT> added;
        for (int i = 0; i < 60; ++i) {
            const int x = position(random), y = position(random);
            added.push_back(RECT{x, y, x + extent(random), y + extent(random)});
            region.add(added.back());
            // The limit holds after every add, not only at the end.
            ASSERT_LE(region.parts().size(), DamageRegion::MaxParts);
        }
        std::vector<RECT> parts;
        // take hands the parts over and leaves the region empty for the next frame.
        region.take(parts);
        EXPECT_TRUE(region.empty());
        // Joining may widen parts but must never lose a pixel: every pixel of every added
        // rectangle is checked against the parts taken.
        for (const RECT& r : added)
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) ASSERT_TRUE(Covered(parts, x, y)) << x << "," << y << " round " << round;
    }
}

}  // namespace
}  // namespace platform::gdi
