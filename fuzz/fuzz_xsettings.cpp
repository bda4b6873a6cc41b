// Fuzz target for the settings property another program (the desktop's
// settings manager) publishes on X11: whatever it holds, the reading ends,
// and the pointer settings and the dots per inch found are 0 (none) or
// inside their ranges.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "backend/x11/x11_settings.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace platform::backend;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::map<std::string, int32_t, std::less<>> integers;
    const bool parsed = x11::ParseXSettings(input, integers);
    FUZZ_CHECK(parsed || integers.empty());
    // Every setting takes at least 12 bytes after the 12 of the header.
    FUZZ_CHECK(integers.size() * 12 + 12 <= size || integers.empty());
    const PointerSettings pointer = x11::PointerSettingsFromXSettings(input);
    FUZZ_CHECK(pointer.doubleClickMs == 0 || (pointer.doubleClickMs >= 50 && pointer.doubleClickMs <= 5000));
    FUZZ_CHECK(pointer.dragThreshold == 0 || (pointer.dragThreshold >= 1 && pointer.dragThreshold <= 200));
    if (!parsed) FUZZ_CHECK(pointer == PointerSettings{});
    const double dpi = x11::DpiFromXSettings(input);
    FUZZ_CHECK(dpi == 0 || (dpi >= 24 && dpi <= 960));
    if (!parsed) FUZZ_CHECK(dpi == 0);
    return 0;
}
