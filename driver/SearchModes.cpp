// The rule tables of the search modes: the first row that matches wins.
#include "driver/SearchModes.h"

#include <optional>

namespace modes {

namespace {
bool between(int low, int value, int high) { return low < value && value < high; }

// A pair of which at most one search finished: that one is accepted when its own rule holds,
// otherwise the turn ends. Empty when both finished.
std::optional<Step> unpaired(Probe s1, Probe s2, bool firstOk, bool secondOk) {
    // Callers work out both flags beforehand, even from the value of an unfinished probe; below,
    // only the flag of the probe that finished is read.
    if (s1.finished && s2.finished) return std::nullopt;
    if (s1.finished) return firstOk ? Step::AcceptFirst : Step::EndTurn;
    if (s2.finished) return secondOk ? Step::AcceptSecond : Step::EndTurn;
    return Step::EndTurn;
}
}  // namespace

Step twoThreads(Probe s1, Probe s2, int e) {
    const bool lowOk = between(-Search::INFINITY, s1.value, e);
    const bool highOk = e < s2.value && s2.value <= Search::INFINITY - 1;
    if (auto single = unpaired(s1, s2, lowOk, highOk)) return *single;
    if (lowOk) return Step::AcceptFirst;
    if (highOk) return Step::AcceptSecond;
    // The two open windows leave out e itself. With e = 30, s1 at 30 or more and s2 at 30 or less
    // leave 30 as the one score that fits both, so the pair is settled.
    if (s1.value >= e && s2.value <= e) return Step::AcceptFirst;
    return Step::Diagnostic;
}

Step aspiration(Probe s1, int e) {
    if (!s1.finished) return Step::EndTurn;
    if (between(e - SEARCH_MARGIN, s1.value, e + SEARCH_MARGIN)) return Step::AcceptFirst;
    return s1.value <= e - SEARCH_MARGIN ? Step::FailLow : Step::FailHigh;
}

Window aspirationReSearch(Step failure, int r) {
    return failure == Step::FailLow ? Window{-Search::INFINITY, r} : Window{r, Search::INFINITY};
}

Step parallelAspiration(Probe s1, Probe s2, int e) {
    const int gamma = e + 2 * SEARCH_MARGIN;
    const bool lowOk = between(e - 2 * SEARCH_MARGIN, s1.value, e);
    const bool highOk = between(e, s2.value, gamma);
    if (auto single = unpaired(s1, s2, lowOk, highOk)) return *single;
    if (lowOk) return Step::AcceptFirst;
    if (highOk) return Step::AcceptSecond;
    if (s1.value >= e && s2.value <= e) return Step::AcceptFirst;
    // With e = 30, s1 at 10 or less fails low and s2 at 50 or more fails high; if both happen, the
    // low side wins by being tested first.
    if (s1.value <= e - 2 * SEARCH_MARGIN) return Step::FailLow;
    if (s2.value >= gamma) return Step::FailHigh;
    return Step::Diagnostic;
}

Window failLowFirst(int r1) { return {-Search::INFINITY, r1 - 2 * SEARCH_MARGIN}; }
Window failLowSecond(int r1) { return {r1 - 2 * SEARCH_MARGIN, r1}; }

Step parallelFailLow(Probe s1, Probe s2, int r1) {
    const int split = r1 - 2 * SEARCH_MARGIN;
    // The limit of r1 on s2 counts only when s2 finished alone; with both finished, the tests
    // below have no upper limit. With r1 = 10 the split is -10, and a lone s2 is accepted from -9
    // to 10.
    if (auto single = unpaired(s1, s2, s1.value < split, split < s2.value && s2.value <= r1)) {
        return *single;
    }
    if (s1.value < split) return Step::AcceptFirst;
    if (s2.value > split) return Step::AcceptSecond;
    if (s1.value >= split && s2.value <= split) return Step::AcceptFirst;
    return Step::Diagnostic;
}

Window failHighFirst(int r2) { return {r2, r2 + 2 * SEARCH_MARGIN}; }
Window failHighSecond(int r2) { return {r2 + 2 * SEARCH_MARGIN, Search::INFINITY}; }

Step parallelFailHigh(Probe s1, Probe s2, int r2) {
    const int split = r2 + 2 * SEARCH_MARGIN;
    if (auto single = unpaired(s1, s2, r2 <= s1.value && s1.value < split, s2.value > split)) {
        return *single;
    }
    if (s1.value < split) return Step::AcceptFirst;
    if (s2.value > split) return Step::AcceptSecond;
    if (s1.value >= split && s2.value <= split) return Step::AcceptFirst;
    return Step::Diagnostic;
}

Step Bisection::judge(Probe s1) {
    if (!s1.finished) return Step::EndDepth;
    if (s1.value == middle) return Step::AcceptFirst;
    // In a window of width 2 a value off the middle is only a bound, so it replaces one end of the
    // bracket. From alpha 0, beta 100 and middle 50, a value of 70 gives alpha 70 and middle 85.
    if (s1.value <= middle - 1) {
        beta = s1.value;
    } else {
        alpha = s1.value;
    }
    middle = (alpha + beta) / 2;
    return Step::Continue;
}

Step Trisection::judge(Probe s1, Probe s2) {
    // A lone probe counts only on an exact hit; otherwise the depth ends with the bracket
    // unchanged.
    if (s1.finished && !s2.finished) {
        return s1.value == middle1 ? Step::AcceptFirst : Step::EndDepth;
    }
    if (!s1.finished && s2.finished) {
        return s2.value == middle2 ? Step::AcceptSecond : Step::EndDepth;
    }
    if (!s1.finished) return Step::EndDepth;
    if (s1.value == middle1) return Step::AcceptFirst;
    if (s2.value == middle2) return Step::AcceptSecond;
    if (s1.value <= middle1 - 1) {
        upper = s1.value;
    } else if (s2.value >= middle2 + 1) {
        lower = s2.value;
    } else if (s1.value >= middle1 + 1 && s2.value <= middle2 - 1) {
        lower = s1.value;
        upper = s2.value;
    } else {
        return Step::Diagnostic;  // the same pair is searched again
    }
    // A bracket of 0 to 90 is probed at 30 and 60; values of 40 and 50 narrow it to 40 to 50, and
    // the next probes are 43 and 46.
    middle1 = lower + (upper - lower) / 3;
    middle2 = lower + (2 * (upper - lower)) / 3;
    return Step::Continue;
}

Step Stepping::judge(Probe s1, int& e) {
    if (!s1.finished) return Step::EndDepth;
    const int r = s1.value;
    // A step goes one past the last value, so coming back to that value means both bounds meet
    // there. From e = 0 a value of 5 moves e to 6 with direction 1; if the next probe then gives
    // 5, the score is 5 and is accepted.
    if (r == e || (r == e - 1 && direction == 1) || (r == e + 1 && direction == -1)) {
        return Step::AcceptFirst;
    }
    if (r <= e - 1) {
        e = r - 1;
        direction = -1;
    } else if (r >= e + 1) {
        e = r + 1;
        direction = 1;
    } else {
        return Step::Diagnostic;  // the same probe is searched again
    }
    return Step::Continue;
}

Parallel parallelWindow(Probe s1, int e) {
    if (!s1.finished) return Parallel::StopSecondAndEnd;
    // A value on or outside the margin is only a bound, so the full window of s2 has to supply the
    // score.
    if (between(e - SEARCH_MARGIN, s1.value, e + SEARCH_MARGIN)) {
        return Parallel::AcceptFirstStopSecond;
    }
    return Parallel::WaitForSecond;
}

}  // namespace modes
