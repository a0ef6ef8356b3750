// The command handlers of the Engine that set the sides, the clock, the time control and the
// thinking output. Values are stored unchecked, negative ones included.
#include <cstdint>
#include <limits>

#include "driver/Engine.h"

namespace {
// Clock arithmetic in 64 bits, limited to the int range: a huge typed value gives a huge clock
// rather than an overflow.
int saturated(std::int64_t value) {
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}
}  // namespace

void Engine::blackCmd() {
    moveOfWhite = false;
    wasGo = false;
}

void Engine::whiteCmd() {
    moveOfWhite = true;
    wasGo = false;
}

void Engine::forceCmd() { wasGo = false; }

void Engine::levelCmd(int moves, int minutes, int increment) {
    levelMoves = moves;
    levelTime = saturated(std::int64_t{minutes} * 60);
    levelIncrement = increment;
    numberOfMoves = 0;
    timeLeft = levelTime;
}

// Integer division truncates toward zero, as the clock's rule wants for negative times.
void Engine::timeCmd(int centiseconds) { timeLeft = centiseconds / 100; }

void Engine::timeCmd(int minutes, int seconds) {
    timeLeft = saturated(std::int64_t{minutes} * 60 + seconds);
}

void Engine::operatorCmd(int seconds) { operatorTime = seconds; }

void Engine::postCmd() { post = true; }

void Engine::nopostCmd() { post = false; }

void Engine::stopThinking() {}
