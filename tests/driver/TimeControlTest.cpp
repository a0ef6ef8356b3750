// The clock arithmetic of the thinking turn: the allotment with its reserve, the charge at the
// end of the turn, the time test of a new depth and the wait granted to a running search.
#include <gtest/gtest.h>

#include <limits>

#include "driver/TimeControl.h"

namespace {

using timecontrol::Clock;

constexpr int MAX = std::numeric_limits<int>::max();
constexpr int MIN = std::numeric_limits<int>::min();

struct AllotmentCase {
    const char* name;
    Clock clock;  // levelMoves, levelTime, timeLeft, numberOfMoves, operatorTime
    int moveTime;
};

TEST(TimeControl, Allotment) {
    const AllotmentCase cases[] = {
        {"whole game: a thirty-second of the clock", {0, 300, 300, 0, 0}, 6000},
        {"whole game: at most a fiftieth of the base time", {0, 60, 300, 0, 0}, 1200},
        {"whole game, 1 s left", {0, 300, 1, 0, 0}, 31},
        {"40 moves: the average truncated to whole seconds", {40, 300, 300, 0, 0}, 7000},
        {"40 moves: the share of the clock among the moves left", {40, 300, 50, 30, 0}, 5000},
        {"40 moves: the last move of the period", {40, 300, 3, 39, 0}, 3000},
        {"reserve given up", {40, 300, 300, 0, 3}, 4000},
        {"reserve kept: 8000 is not below 7000", {40, 300, 300, 0, 4}, 7000},
        {"reserve kept at exactly twice the reserve", {0, 300, 128, 0, 2}, 4000},
        {"no time left", {0, 300, 0, 0, 0}, 0},
        {"a negative clock", {0, 300, -64, 0, 0}, -2000},
        {"a negative clock by the period", {40, 300, -40, 0, 0}, -1000},
        {"a negative reserve adds to the allotment", {0, 300, 300, 0, -1}, 7000},
        {"a negative period length", {-2, 300, 300, 0, 0}, -150000},
        {"a huge clock gives the largest allotment", {0, MAX, MAX, 0, 0}, MAX},
        {"a huge reserve is kept", {0, 300, 300, 0, MAX}, 6000},
        {"the smallest period length", {MIN, 300, 300, 1, 0}, 0},
    };
    for (const AllotmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(timecontrol::moveTime(c.clock), c.moveTime);
    }
}

struct ChargeCase {
    const char* name;
    Clock before;
    int moveTime;
    int timeLeft;
    int numberOfMoves;
};

TEST(TimeControl, ChargeAtTheEndOfTheTurn) {
    const ChargeCase cases[] = {
        {"the allotment to the nearest second", {0, 300, 300, 0, 0}, 6000, 294, 1},
        {"6499 ms cost 6 s", {0, 300, 300, 0, 0}, 6499, 294, 1},
        {"6500 ms cost 7 s", {0, 300, 300, 0, 0}, 6500, 293, 1},
        {"a short allotment costs nothing", {0, 300, 1, 0, 0}, 31, 1, 1},
        {"inside a period", {40, 300, 100, 38, 0}, 2000, 98, 39},
        {"the period completes: a full clock, not charged", {40, 300, 3, 39, 0}, 3000, 300, 0},
        {"a negative allotment gives time back", {0, 300, -2, 0, 0}, -1500, -1, 1},
        {"the largest allotment", {0, 300, MAX, 0, 0}, MAX, MAX - 2147484, 1},
        {"a clock at its floor stays there", {0, 300, MIN, 0, 0}, 6000, MIN, 1},
    };
    for (const ChargeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Clock after = timecontrol::charged(c.before, c.moveTime);
        EXPECT_EQ(after.timeLeft, c.timeLeft);
        EXPECT_EQ(after.numberOfMoves, c.numberOfMoves);
        EXPECT_EQ(after.levelMoves, c.before.levelMoves);
        EXPECT_EQ(after.levelTime, c.before.levelTime);
        EXPECT_EQ(after.operatorTime, c.before.operatorTime);
    }
}

// A new depth starts while less than three quarters of the allotment are used; a running
// search may use what is left of all of it, and is always granted 1 ms.
TEST(TimeControl, DepthTestAndWaitLimit) {
    EXPECT_EQ(timecontrol::remaining(6000, 4499), 1);
    EXPECT_EQ(timecontrol::remaining(6000, 4500), 0);
    EXPECT_EQ(timecontrol::remaining(1, 0), 0);    // 3 / 4 truncates to 0
    EXPECT_EQ(timecontrol::remaining(-5, 0), -3);  // truncated toward zero
    EXPECT_EQ(timecontrol::remaining(MAX, 0), 1610612735);
    EXPECT_EQ(timecontrol::waitLimit(6000, 4500), 1500);
    EXPECT_EQ(timecontrol::waitLimit(6000, 5999), 1);
    EXPECT_EQ(timecontrol::waitLimit(6000, 6000), 1);
    EXPECT_EQ(timecontrol::waitLimit(0, 0), 1);
    EXPECT_EQ(timecontrol::waitLimit(-100, 20), 1);
}

}  // namespace
