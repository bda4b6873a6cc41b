// Surface units and device pixels at a buffer factor: a size in units
// comes back from its device size unchanged at every factor the program
// draws at, the device size is rounded as the compositor rounds it, and at
// a whole factor both are the plain product and the quotient rounded up.
#include <gtest/gtest.h>

#include "backend/wayland/wayland_units.h"

namespace {

using platform::backend::wayland::DeviceOfUnits;
using platform::backend::wayland::UnitsOfDevice;

TEST(WaylandUnits, UnitsComeBackFromTheirDeviceSizeAtEveryFactor)
{
    for (int scale120 = 120; scale120 <= 480; ++scale120) {
        for (int units = 1; units <= 2000; ++units) {
            const int device = DeviceOfUnits(units, scale120);
            ASSERT_EQ(UnitsOfDevice(device, scale120), units) << "units " << units << " at " << scale120 << "/120";
            // The fewest units: one less covers less.
            ASSERT_LT(DeviceOfUnits(units - 1, scale120), device) << "units " << units << " at " << scale120 << "/120";
        }
    }
}

TEST(WaylandUnits, RoundsHalfAwayFromZeroAndCoversAnyDeviceSize)
{
    struct Case {
        int units;
        int scale120;
        int device;
    };
    const Case cases[] = {
        {100, 180, 150}, {241, 180, 362}, {321, 180, 482}, {1, 150, 1}, {2, 150, 3}, {3, 150, 4}, {1, 180, 2}, {7, 210, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceOfUnits(c.units, c.scale120), c.device) << c.units << " units at " << c.scale120 << "/120";
    // A device size between two units' sizes takes the larger.
    EXPECT_EQ(UnitsOfDevice(361, 180), 241);
    EXPECT_EQ(UnitsOfDevice(363, 180), 242);
    for (int scale120 = 120; scale120 <= 480; scale120 += 7) {
        for (int device = 1; device <= 1000; ++device)
            ASSERT_GE(DeviceOfUnits(UnitsOfDevice(device, scale120), scale120), device) << device << " at " << scale120;
    }
}

TEST(WaylandUnits, AtAWholeFactorTheyAreTheProductAndTheQuotientRoundedUp)
{
    for (int k = 1; k <= 4; ++k) {
        for (int n = 0; n <= 5000; ++n) {
            ASSERT_EQ(DeviceOfUnits(n, k * 120), n * k);
            ASSERT_EQ(UnitsOfDevice(n, k * 120), (n + k - 1) / k) << n << " at " << k;
        }
    }
}

}  // namespace
