// The fuzz target's clock: the engine's own time arithmetic, with every allotment limited to
// MAX_MOVE_TIME ms, so that whatever "level", "time" and "operator" lines an input holds, a
// turn searches depth 1 to its end and then at most a few milliseconds more. Replaces
// driver/TimeControl.cpp in the fuzz build.
#include <algorithm>

#define moveTime engineMoveTime
#include "driver/TimeControl.cpp"
#undef moveTime

namespace timecontrol {

namespace {
// Two milliseconds leave a three-quarter share of 1 ms, so the modes that test the time before
// every probe still probe at depth 1 when the turn is quick, and a deeper depth is stopped soon.
constexpr int MAX_MOVE_TIME = 2;
}  // namespace

int moveTime(const Clock& clock);

int moveTime(const Clock& clock) { return std::min(engineMoveTime(clock), MAX_MOVE_TIME); }

}  // namespace timecontrol
