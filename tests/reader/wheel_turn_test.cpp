// The wheel's arithmetic: notches and parts of notches become rows or text
// size steps, with the part of a step left over kept for the next turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/platform.h"
#include "state/wheel_turn.h"

namespace {

struct Turn {
    int target;
    // Positive delta is a turn away from the user; the cases expect it to give negative steps.
    int delta;
    int steps;  // what this turn returns
};

struct Case {
    const char* name;
    // Steps a whole notch gives: 3 for rows, 1 for text size, and 0 to check that nothing moves.
    int stepsPerNotch;
    std::vector<Turn> turns;
};

TEST(WheelTurn, NotchesAndPartsBecomeStepsWithTheRestKept)
{
    // Worked case, quarter notches at 3 a notch with WHEEL_DELTA 120: -30 x 3 = -90 is short of a
    // step, -180 gives 1 with -60 kept, -150 gives 1 with -30 kept, -120 gives 1.
    const Case cases[] = {
        {"a notch away scrolls three rows up", 3, {{0, WHEEL_DELTA, -3}}},
        {"a notch towards the user scrolls down", 3, {{0, -WHEEL_DELTA, 3}}},
        {"two notches in one message", 3, {{0, -2 * WHEEL_DELTA, 6}}},
        {"a third of a notch is a row", 3, {{0, -40, 1}, {0, -40, 1}, {0, -40, 1}}},
        {"quarter notches add up", 3, {{0, -30, 0}, {0, -30, 1}, {0, -30, 1}, {0, -30, 1}}},
        {"small parts are kept, not lost", 3, {{0, -10, 0}, {0, -10, 0}, {0, -10, 0}, {0, -10, 1}}},
        {"turning back drops the part turned the other way", 3, {{0, -30, 0}, {0, 30, 0}, {0, 10, -1}}},
        {"another target starts afresh", 3, {{0, -30, 0}, {1, -30, 0}, {1, -10, 1}}},
        {"text size: a notch a step", 1, {{-1, WHEEL_DELTA, -1}, {-1, -WHEEL_DELTA, 1}}},
        {"text size: half notches need two", 1, {{-1, 60, 0}, {-1, 60, -1}}},
        {"a turn of nothing", 3, {{0, 0, 0}}},
        {"no steps a notch", 0, {{0, WHEEL_DELTA, 0}}},
    };
    for (const Case& c : cases) {
        // A fresh WheelTurn for each case, so no remainder or target from one case reaches the
        // next.
        WheelTurn turn{};
        std::vector<int> got, expected;
        for (const Turn& t : c.turns) {
            got.push_back(WheelTurn_Steps(turn, t.target, t.delta, c.stepsPerNotch));
            expected.push_back(t.steps);
        }
        EXPECT_EQ(got, expected) << c.name;
    }
}

TEST(WheelTurn, AnyTurnInPartsScrollsAsFarAsTheSameTurnInNotches)
{
    // Parts that divide WHEEL_DELTA and parts that do not; with 119 the last part is 1200 - 10 x
    // 119 = 10.
    for (int part : {1, 7, 24, 40, 60, 119}) {
        WheelTurn turn{};
        int rows = 0;
        const int total = 10 * WHEEL_DELTA;
        int left = total;
        while (left > 0) {
            const int d = std::min(part, left);
            rows += WheelTurn_Steps(turn, 0, d, 3);
            left -= d;
        }
        // Ten notches away at 3 rows a notch are 30 rows up, however the turn is cut into parts.
        EXPECT_EQ(rows, -30) << "parts of " << part;
    }
}

}  // namespace
