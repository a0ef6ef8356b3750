// The decisions of the thinking turn's search modes, apart from the threads: given which
// searches of a probe finished and their values, what the turn does next. The Engine runs the
// probes; these functions only judge them, so every rule can be tested with tables of cases.
#pragma once

#include "search/Search.h"

namespace modes {

constexpr int SEARCH_MARGIN = 10;  // half-width of the aspiration windows

enum class Step {
    AcceptFirst,   // take s1's move and value, then the end of the depth
    AcceptSecond,  // take s2's move and value, then the end of the depth
    EndTurn,       // stop deepening with the move already chosen
    EndDepth,      // the end of the depth without accepting anything
    Diagnostic,    // print the mode's diagnostic (what follows depends on the mode)
    FailLow,       // mode 3 and 4: re-search below
    FailHigh,      // mode 3 and 4: re-search above
    Continue,      // modes 5 to 7: the next probe of the same depth
};

struct Probe {
    bool finished = false;
    int value = 0;
};

struct Window {
    int alpha;
    int beta;
};

// Mode 2: s1 searches (-INFINITY, e), s2 searches (e, INFINITY).
Step twoThreads(Probe s1, Probe s2, int e);

// Mode 3: one search of (e - 10, e + 10); FailLow re-searches (-INFINITY, r), FailHigh
// (r, INFINITY).
Step aspiration(Probe s1, int e);
Window aspirationReSearch(Step failure, int r);

// Mode 4: s1 searches (e - 20, e), s2 (e, e + 20).
Step parallelAspiration(Probe s1, Probe s2, int e);
Window failLowFirst(int r1);
Window failLowSecond(int r1);
Step parallelFailLow(Probe s1, Probe s2, int r1);
Window failHighFirst(int r2);
Window failHighSecond(int r2);
Step parallelFailHigh(Probe s1, Probe s2, int r2);

// Mode 5: bisection of the score with windows of width 2.
struct Bisection {
    int alpha = -Search::INFINITY;
    int beta = Search::INFINITY;
    int middle = 0;
    explicit Bisection(int e) : middle(e) {}
    Window window() const { return {middle - 1, middle + 1}; }
    Step judge(Probe s1);
};

// Mode 6: two probes of width 2 at a third and two thirds of the bracket.
struct Trisection {
    int lower = -Search::INFINITY;
    int upper = Search::INFINITY;
    int middle1;
    int middle2;
    explicit Trisection(int e) : middle1(e - SEARCH_MARGIN), middle2(e + SEARCH_MARGIN) {}
    Window first() const { return {middle1 - 1, middle1 + 1}; }
    Window second() const { return {middle2 - 1, middle2 + 1}; }
    Step judge(Probe s1, Probe s2);
};

// Mode 7: probes of width 2 around e that step after the score; moves e itself.
struct Stepping {
    int direction = 0;
    static Window window(int e) { return {e - 1, e + 1}; }
    Step judge(Probe s1, int& e);
};

// Mode 8: s1 searches (e - 10, e + 10) beside s2 on the full window; judged once s1 ended.
enum class Parallel { StopSecondAndEnd, AcceptFirstStopSecond, WaitForSecond };
Parallel parallelWindow(Probe s1, int e);

}  // namespace modes
