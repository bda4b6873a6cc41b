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
