// The search modes' rule tables, driven with the results a probe could bring back.
#include <gtest/gtest.h>

#include "driver/SearchModes.h"

namespace {

using modes::Probe;
using modes::Step;

// Feeds the decision functions of the search modes with hand-made probe results and compares the
// step they return, or the window they ask for, with the expected one; no search runs. A probe
// carries a flag for whether it finished and a value. The two-thread and aspiration rules depend
// on their arguments alone, so their checks can stand in any order. Bisection, trisection and
// stepping keep a bracket or a direction between calls of judge, so there each check builds on the
// calls before it.
constexpr Probe none{false, 0};
Probe done(int value) { return {true, value}; }

// Serves two tables, the two-thread split and the first pair of the parallel aspiration search,
// because both rules take two probes and a centre value.
struct PairCase {
    const char* name;
    Probe s1;
    Probe s2;
    // The value at which the two windows meet; s1 covers the side below it and s2 the side above.
    int e;
    Step expected;
};

// A lone probe counts when it lies strictly between e and the outer bound of its side, -30000 or
// 30000. With both finished the rule at e is looser: 0 and 0 accept the first, although a lone s1
// of 0 ends the turn. Both probes at the outer bounds give Diagnostic instead of a plain end.
TEST(SearchModes, TwoThreadsSplitAtE) {
    const PairCase cases[] = {
        {"s1 only, below e", done(-5), none, 0, Step::AcceptFirst},
        {"s1 only, at e", done(0), none, 0, Step::EndTurn},
        {"s1 only, mated bound", done(-30000), none, 0, Step::EndTurn},
        {"s2 only, above e", none, done(40), 0, Step::AcceptSecond},
        {"s2 only, at the top", none, done(30000), 0, Step::EndTurn},
        {"neither", none, none, 0, Step::EndTurn},
        {"both, s1 inside", done(-3), done(5), 0, Step::AcceptFirst},
        {"both, s2 inside", done(7), done(9), 0, Step::AcceptSecond},
        {"both fail at the split point", done(0), done(0), 0, Step::AcceptFirst},
        {"both at the open bounds", done(-30000), done(30000), 0, Step::Diagnostic},
    };
    for (const PairCase& c : cases) {
        // One expectation serves the whole table, so the row's name is what tells a failing case
        // apart.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(modes::twoThreads(c.s1, c.s2, c.e), c.expected);
    }
}

// The window reaches 10 to each side of e and leaves out its bounds: 9 and -9 are accepted, 10 and
// -10 fail.
TEST(SearchModes, AspirationWindow) {
    // The value 0 of an unfinished probe would lie inside this window, so the flag must be looked
    // at before the value.
    EXPECT_EQ(modes::aspiration(none, 0), Step::EndTurn);
    EXPECT_EQ(modes::aspiration(done(9), 0), Step::AcceptFirst);
    EXPECT_EQ(modes::aspiration(done(-9), 0), Step::AcceptFirst);
    EXPECT_EQ(modes::aspiration(done(-10), 0), Step::FailLow);
    EXPECT_EQ(modes::aspiration(done(10), 0), Step::FailHigh);
    // The re-search opens the side that failed, from the failed value on.
    EXPECT_EQ(modes::aspirationReSearch(Step::FailLow, -50).alpha, -30000);
    EXPECT_EQ(modes::aspirationReSearch(Step::FailLow, -50).beta, -50);
    EXPECT_EQ(modes::aspirationReSearch(Step::FailHigh, 40).alpha, 40);
    EXPECT_EQ(modes::aspirationReSearch(Step::FailHigh, 40).beta, 30000);
}

// Here each half-window is 20 wide: s1 is good from -19 to -1 and s2 from 1 to 19. A re-search
// needs both probes, so a lone s1 of -20 ends the turn while -20 from both is a fail low.
TEST(SearchModes, ParallelAspirationFirstPair) {
    const PairCase cases[] = {
        {"s1 only inside", done(-19), none, 0, Step::AcceptFirst},
        {"s1 only outside", done(-20), none, 0, Step::EndTurn},
        {"s2 only inside", none, done(19), 0, Step::AcceptSecond},
        {"s2 only at gamma", none, done(20), 0, Step::EndTurn},
        {"neither", none, none, 0, Step::EndTurn},
        {"both, s1 inside", done(-1), done(1), 0, Step::AcceptFirst},
        {"both, s2 inside", done(0), done(1), 0, Step::AcceptSecond},
        {"both at the split", done(0), done(0), 0, Step::AcceptFirst},
        {"fail low", done(-20), done(-20), 0, Step::FailLow},
        {"fail high", done(20), done(20), 0, Step::FailHigh},
        {"fail low wins over fail high", done(-25), done(25), 0, Step::FailLow},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(modes::parallelAspiration(c.s1, c.s2, c.e), c.expected);
    }
}

// After a failure the open side is again split in two, 20 beyond the failed value. For -50 the
// windows are (-30000, -70) and (-70, -50), so they meet without a gap; for 50 the meeting point
// is 70.
TEST(SearchModes, ParallelAspirationReSearchPairs) {
    EXPECT_EQ(modes::failLowFirst(-50).alpha, -30000);
    EXPECT_EQ(modes::failLowFirst(-50).beta, -70);
    EXPECT_EQ(modes::failLowSecond(-50).alpha, -70);
    EXPECT_EQ(modes::failLowSecond(-50).beta, -50);
    EXPECT_EQ(modes::failHighFirst(50).beta, 70);
    EXPECT_EQ(modes::failHighSecond(50).alpha, 70);
    EXPECT_EQ(modes::failHighSecond(50).beta, 30000);

    // The split lies at -70. A lone probe exactly there settles nothing, but two finished probes
    // at -70 accept the first. The outer edge r1 itself still counts for the second.
    const int r1 = -50;
    EXPECT_EQ(modes::parallelFailLow(done(-71), none, r1), Step::AcceptFirst);
    EXPECT_EQ(modes::parallelFailLow(done(-70), none, r1), Step::EndTurn);
    EXPECT_EQ(modes::parallelFailLow(none, done(-50), r1), Step::AcceptSecond);  // r2' = r1
    EXPECT_EQ(modes::parallelFailLow(none, done(-70), r1), Step::EndTurn);
    EXPECT_EQ(modes::parallelFailLow(done(-70), done(-70), r1), Step::AcceptFirst);
    EXPECT_EQ(modes::parallelFailLow(done(-60), done(-60), r1), Step::AcceptSecond);

    // Mirror image of the low side, with the split at 70: here the first probe owns the stretch
    // next to r2, so 50 counts for it, and the second needs at least 71 when alone.
    const int r2 = 50;
    EXPECT_EQ(modes::parallelFailHigh(done(50), none, r2), Step::AcceptFirst);
    EXPECT_EQ(modes::parallelFailHigh(done(70), none, r2), Step::EndTurn);
    EXPECT_EQ(modes::parallelFailHigh(none, done(71), r2), Step::AcceptSecond);
    EXPECT_EQ(modes::parallelFailHigh(none, done(70), r2), Step::EndTurn);
    EXPECT_EQ(modes::parallelFailHigh(done(70), done(70), r2), Step::AcceptFirst);
    EXPECT_EQ(modes::parallelFailHigh(done(75), done(80), r2), Step::AcceptSecond);
    EXPECT_EQ(modes::parallelFailHigh(none, none, r2), Step::EndTurn);
}

// Each probe uses a window of one point on either side of the middle. The value -40 lies below 10
// and becomes beta, so the next middle is (-30000 - 40) / 2 = -15020. Then -15000 lies above that
// and becomes alpha, giving (-15000 - 40) / 2 = -7520. A value equal to the middle ends the
// narrowing.
TEST(SearchModes, BisectionNarrowsTheBracket) {
    modes::Bisection b(10);
    EXPECT_EQ(b.window().alpha, 9);
    EXPECT_EQ(b.window().beta, 11);
    EXPECT_EQ(b.judge(done(-40)), Step::Continue);
    EXPECT_EQ(b.beta, -40);
    EXPECT_EQ(b.middle, -15020);
    EXPECT_EQ(b.window().alpha, -15021);
    EXPECT_EQ(b.window().beta, -15019);
    EXPECT_EQ(b.judge(done(-15000)), Step::Continue);
    EXPECT_EQ(b.alpha, -15000);
    EXPECT_EQ(b.middle, -7520);
    EXPECT_EQ(b.judge(done(-7520)), Step::AcceptFirst);
    EXPECT_EQ(modes::Bisection(0).judge(none), Step::EndDepth);
}

// The first two middles lie 10 below and 10 above the start value. After 50 becomes the upper
// bound the bracket is 30050 wide; a third, truncated, is 10016 and two thirds are 20033, which
// added to -30000 give -19984 and -9967.
TEST(SearchModes, TrisectionProbesThirds) {
    modes::Trisection t(100);
    EXPECT_EQ(t.first().alpha, 89);
    EXPECT_EQ(t.first().beta, 91);
    EXPECT_EQ(t.second().alpha, 109);
    EXPECT_EQ(t.second().beta, 111);
    EXPECT_EQ(t.judge(done(50), done(108)), Step::Continue);
    EXPECT_EQ(t.upper, 50);
    EXPECT_EQ(t.middle1, -19984);
    EXPECT_EQ(t.middle2, -9967);

    modes::Trisection u(0);
    EXPECT_EQ(u.judge(done(-10), done(3)), Step::AcceptFirst);
    modes::Trisection v(0);
    EXPECT_EQ(v.judge(done(-9), done(10)), Step::AcceptSecond);
    modes::Trisection w(0);
    EXPECT_EQ(w.judge(done(-5), done(5)), Step::Continue);  // both inside: the bracket flips
    EXPECT_EQ(w.lower, -5);
    EXPECT_EQ(w.upper, 5);
    // One exact hit is enough even when the other probe did not finish. The unfinished pair before
    // it leaves the second middle at 10, otherwise the next call could not accept.
    modes::Trisection x(0);
    EXPECT_EQ(x.judge(done(-9), none), Step::EndDepth);
    EXPECT_EQ(x.judge(none, done(10)), Step::AcceptSecond);
    EXPECT_EQ(x.judge(none, none), Step::EndDepth);
}

// The first score fixes the direction and moves e one point past it: 5 gives 6, and -3 gives -4. A
// score that then falls short of e in that direction is accepted. judge changes e through its
// argument, so the second call already works with the new value.
TEST(SearchModes, SteppingFollowsTheScore) {
    modes::Stepping s;
    int e = 0;
    EXPECT_EQ(s.judge(done(5), e), Step::Continue);
    EXPECT_EQ(e, 6);
    EXPECT_EQ(s.direction, 1);
    EXPECT_EQ(s.judge(done(5), e), Step::AcceptFirst);

    modes::Stepping down;
    int f = 0;
    EXPECT_EQ(down.judge(done(-3), f), Step::Continue);
    EXPECT_EQ(f, -4);
    EXPECT_EQ(down.direction, -1);
    EXPECT_EQ(down.judge(done(-3), f), Step::AcceptFirst);
    EXPECT_EQ(down.judge(none, f), Step::EndDepth);
}

// The narrow search decides what becomes of the second one. Within 9 of e its value is taken and
// the second is stopped; from 10 on the second result is needed; an unfinished narrow search stops
// both.
TEST(SearchModes, ParallelWindowAfterTheNarrowSearch) {
    using modes::Parallel;
    EXPECT_EQ(modes::parallelWindow(none, 0), Parallel::StopSecondAndEnd);
    EXPECT_EQ(modes::parallelWindow(done(9), 0), Parallel::AcceptFirstStopSecond);
    EXPECT_EQ(modes::parallelWindow(done(10), 0), Parallel::WaitForSecond);
}

}  // namespace
