// The font settings: the one in use lives in AppState, and every text view
// keeps its own copy.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Face name, size handed to font creation as the height, and the glyph
// mapping mode (97, 224 or 1488).
struct FontSpec {
    WCHAR faceName[32];
    int32_t size;
    int32_t FontAsciiBase;
};

// The text sizes the size keys step through run from the first to the last
// of the font chooser's sizes; a stored size is brought into this range
// where it is read (0, no size stored, stays).
constexpr int32_t SmallestTextSize = 10;
constexpr int32_t LargestTextSize = 72;
