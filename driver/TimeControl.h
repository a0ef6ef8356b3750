// The clock arithmetic of the thinking turn: the milliseconds allotted to a move, the time test
// that starts a new depth, the wait granted to a running search, and the charge to the clock at
// the end of the turn. Plain functions over plain values, so the edge cases are unit-tested.
#pragma once

#include <cstdint>

namespace timecontrol {

// Clocks in whole seconds; `levelMoves` 0 is one period for the whole game.
struct Clock {
    int levelMoves = 0;
    int levelTime = 0;
    int timeLeft = 0;
    int numberOfMoves = 0;  // moves made in the current period
    int operatorTime = 0;   // reserve held back per move
};

// `value` limited to the int range, for clock arithmetic done in 64 bits.
int saturated(std::int64_t value);

// Milliseconds for the move, in truncating integer arithmetic, the reserve given up only by an
// allotment of more than twice the reserve. Zero or negative when the clock is.
int moveTime(const Clock& clock);

// The clock after the turn: a completed period starts the next one with the full time and is
// not charged; otherwise the allotment is charged to the nearest whole second.
Clock charged(Clock clock, int moveTime);

// Milliseconds left before three quarters of the allotment are used up; a new depth needs more
// than 0 (depth 1 excepted).
std::int64_t remaining(int moveTime, std::int64_t elapsed);

// The longest wait for a running search: what is left of the whole allotment, at least 1 ms.
std::int64_t waitLimit(int moveTime, std::int64_t elapsed);

}  // namespace timecontrol
