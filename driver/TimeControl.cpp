// The allotment and the charge. Intermediate values are 64-bit and the results limited to the
// int range: for every clock whose products fit in 32 bits this is the 32-bit truncating
// arithmetic itself, and a huge clock gives a huge allotment instead of an overflow.
#include "driver/TimeControl.h"

#include <algorithm>
#include <limits>

namespace timecontrol {

int saturated(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

int moveTime(const Clock& clock) {
    const std::int64_t timeLeft = clock.timeLeft;
    const std::int64_t levelTime = clock.levelTime;
    std::int64_t allotted = 0;
    if (clock.levelMoves == 0) {
        // A thirty-second of the clock, at most a fiftieth of the base time.
        allotted = std::min(timeLeft * 1000 / 32, levelTime * 1000 / 50);
    } else {
        // The period's average, at most an equal share of the clock among the moves left. The
        // commands keep the moves left from being 0; should they be, the clock is all there is.
        std::int64_t movesLeft = std::int64_t{clock.levelMoves} - clock.numberOfMoves;
        if (movesLeft == 0) movesLeft = 1;
        allotted = 1000 * std::min(levelTime / clock.levelMoves, timeLeft / movesLeft);
    }
    allotted = saturated(allotted);
    const std::int64_t reserve = std::int64_t{clock.operatorTime} * 1000;
    if (allotted > 2 * reserve) allotted -= reserve;
    return saturated(allotted);
}

Clock charged(Clock clock, int moveTime) {
    clock.numberOfMoves = saturated(std::int64_t{clock.numberOfMoves} + 1);
    if (clock.levelMoves != 0 && clock.numberOfMoves == clock.levelMoves) {
        clock.numberOfMoves = 0;
        clock.timeLeft = clock.levelTime;
    } else {
        clock.timeLeft = saturated(clock.timeLeft - (std::int64_t{moveTime} + 500) / 1000);
    }
    return clock;
}

std::int64_t remaining(int moveTime, std::int64_t elapsed) {
    return (3 * std::int64_t{moveTime}) / 4 - elapsed;
}

std::int64_t waitLimit(int moveTime, std::int64_t elapsed) {
    return std::max<std::int64_t>(moveTime - elapsed, 1);
}

}  // namespace timecontrol
