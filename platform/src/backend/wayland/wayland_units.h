// Surface units and device pixels at a buffer factor given in 120ths (the
// way a compositor states a fractional scale: 180 is 1.5). A surface size
// becomes a device size rounded half away from zero, as the compositor
// rounds it; a device size goes back to the fewest units that cover it,
// so that a size in units comes back unchanged. At a whole factor k the
// two are units x k and device / k rounded up.
#pragma once

#include <cstdint>

namespace platform::backend::wayland {

inline constexpr int ScaleDenominator = 120;

inline int DeviceOfUnits(int units, int scale120)
{
    if (units <= 0 || scale120 <= 0) return 0;
    return static_cast<int>((int64_t{units} * scale120 + ScaleDenominator / 2) / ScaleDenominator);
}

// The fewest units u with (u x scale + 60) / 120 >= device.
inline int UnitsOfDevice(int device, int scale120)
{
    if (device <= 0 || scale120 <= 0) return 0;
    return static_cast<int>((int64_t{device} * ScaleDenominator - ScaleDenominator / 2 + scale120 - 1) / scale120);
}

}  // namespace platform::backend::wayland
