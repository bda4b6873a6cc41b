// The mouse wheel's arithmetic, kept in parts of a notch so that no
// division leaves a part of a step behind.
#include "state/wheel_turn.h"

#include "platform/platform.h"

int WheelTurn_Steps(WheelTurn& turn, int target, int delta, int stepsPerNotch)
{
    if (stepsPerNotch <= 0) return 0;
    if (turn.target != target || (turn.remainder > 0 && delta < 0) || (turn.remainder < 0 && delta > 0)) turn.remainder = 0;
    turn.target = target;
    // Counted in units of WHEEL_DELTA a step: a notch adds stepsPerNotch
    // steps' worth.
    turn.remainder += delta * stepsPerNotch;
    const int steps = turn.remainder / WHEEL_DELTA;
    turn.remainder -= steps * WHEEL_DELTA;
    return -steps;
}
