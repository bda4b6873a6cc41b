// The arithmetic of XInput 2.1 smooth scrolling: the running totals of a
// device's scroll valuators to wheel deltas. Xvfb's XTest sends buttons
// only, never scroll valuators, so the screen's path from a real
// touchpad's events is not driven here; this is its arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "backend/x11/x11_scroll_valuators.h"

namespace platform::backend::x11 {
namespace {

constexpr int Vertical = 3;
constexpr int Horizontal = 2;

// One event: the values it carries (none where empty), and the delta due.
struct Step {
    const char* what;
    std::optional<double> vertical;
    std::optional<double> horizontal;
    int delta;
};

void Scroll(ScrollValuators& scroll, std::initializer_list<Step> steps)
{
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const int delta = scroll.vertical([&](int number, double& value) {
            const std::optional<double>& v = number == Vertical ? s.vertical : number == Horizontal ? s.horizontal : std::nullopt;
            if (!v) return false;
            value = *v;
            return true;
        });
        EXPECT_EQ(delta, s.delta);
    }
}

TEST(X11ScrollValuators, TotalsBecomeWheelDeltasWithTheFractionsCarried)
{
    ScrollValuators touchpad;
    touchpad.setAxes({{Horizontal, ScrollDirection::Horizontal, 15}, {Vertical, ScrollDirection::Vertical, 15}});
    EXPECT_TRUE(touchpad.scrolls(Vertical));
    EXPECT_FALSE(touchpad.scrolls(0));
    Scroll(touchpad, {
                         {"the first event only sets where the totals stand", 1000, 500, 0},
                         {"one increment down is one notch towards the user", 1015, 500, -120},
                         {"a tenth of one", 1016.5, 500, -12},
                         {"up again", 1001.5, 500, 120},
                         {"sideways only", 1001.5, 530, 0},
                         {"an event without the vertical axis", std::nullopt, 540, 0},
                         {"less than a wheel unit: nothing yet", 1001.5 + 0.075, std::nullopt, 0},
                         {"another: the carried parts make one", 1001.5 + 0.15, std::nullopt, -1},
                         {"the rest is kept", 1001.5 + 0.225, std::nullopt, 0},
                         {"and counts", 1001.5 + 0.3, std::nullopt, -1},
                     });

    // Out of the window, the totals moved on: no jump when the pointer is back.
    touchpad.forget();
    Scroll(touchpad, {
                         {"back in the window", 9000, 500, 0},
                         {"and on from there", 9030, 500, -240},
                     });
}

TEST(X11ScrollValuators, AnInvertedIncrementScrollsTheOtherWayAndUselessAxesAreDropped)
{
    ScrollValuators natural;
    natural.setAxes({{Vertical, ScrollDirection::Vertical, -1}, {Horizontal, ScrollDirection::Vertical, 0}});
    EXPECT_FALSE(natural.scrolls(Horizontal)) << "an increment of 0 is no axis";
    Scroll(natural, {
                        {"start", 0, 0, 0},
                        {"the total grows: up", 2, 77, 240},
                        {"a jump no wheel makes is held to what a delta can carry", 1e12, 0, 272 * 120},
                        {"not a number", std::nan(""), 0, 0},
                    });

    ScrollValuators none;
    none.setAxes({});
    EXPECT_TRUE(none.empty());
    Scroll(none, {{"no axes, no scrolling", 10, 10, 0}});
}

}  // namespace
}  // namespace platform::backend::x11
