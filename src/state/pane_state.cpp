/*
 * Defines the panes' global block, which starts at the default split, and checks stored split
 * codes.
 */
#include "state/pane_state.h"

PaneState paneState = {nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0}, DefaultBottomSection, 0, 0};

int32_t ValidBottomSection(int32_t code)
{
    const int32_t numerator = code / 10, denominator = code % 10;
    // For example, 12 is kept, while 20 and 22 become the default.
    if (code < 0 || denominator == 0 || numerator >= denominator) return DefaultBottomSection;
    return code;
}
