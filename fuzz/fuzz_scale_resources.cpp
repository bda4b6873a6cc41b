// Fuzz target for the X resources another program set on the display
// (RESOURCE_MANAGER), read for Xft.dpi, and for the scale variables of the
// environment: whatever they hold, the scale found is 0 (none) or inside
// the range, the dots per inch 0 or positive, and a number that parses is
// finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "backend/scale_factor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace platform::backend;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const double fromResources = ScaleFromResources(input);
    if (fromResources != 0 && (fromResources < MinScale || fromResources > MaxScale)) std::abort();
    // The dots per inch as written: 0 or a positive finite number, and a
    // scale exactly when there is one.
    const double dpi = DpiFromResources(input);
    if (dpi < 0 || !std::isfinite(dpi) || (dpi > 0) != (fromResources > 0)) std::abort();
    double parsed = 0;
    if (ParseScale(input, parsed) && !std::isfinite(parsed)) std::abort();
    const std::string value(input.substr(0, input.find('\0')));
    const ScaleChoice choice = ScaleFromEnvironment([&](const char*) { return value.c_str(); });
    if (choice.scale != 0 && (choice.scale < MinScale || choice.scale > MaxScale)) std::abort();
    return 0;
}
