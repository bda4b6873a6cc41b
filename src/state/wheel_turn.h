// The mouse wheel's arithmetic: turns become steps (rows, or text sizes).
//
// A notch is WHEEL_DELTA; a high-resolution wheel reports parts of one,
// which add up in a WheelTurn until they make a whole step, so that slow
// turning scrolls as far as the same turn in whole notches.
#pragma once

#include <cstdint>

// What is left of a step, and the target (a pane, a list) it was turned
// over; a zero record is a fresh turn.
struct WheelTurn {
    int32_t remainder;
    int32_t target;
};

// The rows lists and panes scroll a notch, as on other desktops.
constexpr int WheelRowsPerNotch = 3;

// The steps a turn of delta (positive away from the user) makes at
// stepsPerNotch a notch, negative for a turn away from the user (upwards
// through the text). What is left of a step stays in turn for the next
// turn; a turn over another target, or the other way, starts afresh.
int WheelTurn_Steps(WheelTurn& turn, int target, int delta, int stepsPerNotch);
