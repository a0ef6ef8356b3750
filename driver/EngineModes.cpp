// The deepening of the thinking turn in its eight search modes: the sequence of every probe
// (create, start, from depth 2 on the timed waits and stop requests, the untimed waits, the
// reading of the results), the time test and the end of a depth. What a probe's results mean
// is decided by the rules of SearchModes.
#include <memory>
#include <string>

#include "board/Legal.h"
#include "driver/Engine.h"
#include "driver/SearchModes.h"
#include "driver/TimeControl.h"
#include "search/Search.h"

namespace {
using modes::SEARCH_MARGIN;
// A score above it: the engine has found a mate.
constexpr int MATE_FOUND = Search::CHECKMATE_VALUE - 1;

// The nominal depth takes at most half of a search's rows; the other half is room for check
// extensions and quiescence. Depths below it are searched as ever.
constexpr int DEPTH_LIMIT = Search::MAX_DEPTH / 2;

modes::Probe outcome(const Search& search) {
    return {search.getLastRunFinished(), search.getBestValue()};
}
}  // namespace

class Engine::Deepening final {
public:
    Deepening(Engine& engine, Turn& turn) : engine(engine), turn(turn) {}

    // Runs search mode `mode` from depth 1 until it hands over to the end of the turn; any
    // value outside 1 to 8 searches nothing.
    void run(int mode);

private:
    using Step = modes::Step;
    using Window = modes::Window;

    void mode1();
    void mode2();
    void mode3();
    void mode4();
    void mode5();
    void mode6();
    void mode7();
    void mode8();

    std::shared_ptr<Search> newSearch(Window window, const char* name) const;
    void single(Window window, const char* name);
    void pair(Window first, Window second, bool reSearch);
    void await(Search& first, Search* second);
    bool timeRemains() const;
    bool nextDepth();
    void accept(const Search& search);
    void note(const Search& search);
    bool settle(Step step, const char* threads);
    bool loopStep(Step step, const char* threads);

    Engine& engine;
    Turn& turn;
    std::shared_ptr<Search>& s1 = engine.s1;
    std::shared_ptr<Search>& s2 = engine.s2;
};

void Engine::deepen(Turn& turn) { Deepening(*this, turn).run(numberOfThreads); }

void Engine::Deepening::run(int mode) {
    turn.bestMove = 0;
    turn.maxDepth = 1;
    using Mode = void (Deepening::*)();
    static constexpr Mode MODES[] = {&Deepening::mode1, &Deepening::mode2, &Deepening::mode3,
                                     &Deepening::mode4, &Deepening::mode5, &Deepening::mode6,
                                     &Deepening::mode7, &Deepening::mode8};
    if (mode >= 1 && mode <= 8) (this->*MODES[mode - 1])();
}

// One full-window search per depth; an unfinished one ends the turn with the previous move.
void Engine::Deepening::mode1() {
    do {
        single({-Search::INFINITY, Search::INFINITY}, "1");
        if (!s1->getLastRunFinished()) return;
        accept(*s1);
    } while (nextDepth());
}

// The full window split at e between two searches.
void Engine::Deepening::mode2() {
    do {
        pair({-Search::INFINITY, turn.e}, {turn.e, Search::INFINITY}, false);
        if (!settle(modes::twoThreads(outcome(*s1), outcome(*s2), turn.e), "2")) return;
    } while (nextDepth());
}

// A window of ±10 around e, searched once more on the side it failed.
void Engine::Deepening::mode3() {
    do {
        const int e = turn.e;
        single({e - SEARCH_MARGIN, e + SEARCH_MARGIN}, "1");
        const Step step = modes::aspiration(outcome(*s1), e);
        if (step == Step::EndTurn) return;
        if (step != Step::AcceptFirst) {
            single(modes::aspirationReSearch(step, s1->getBestValue()), "1'");
            if (!s1->getLastRunFinished()) return;
        }
        accept(*s1);
    } while (nextDepth());
}

// Two adjacent windows of 20 below and above e; a pair of re-searches beyond the failed side.
void Engine::Deepening::mode4() {
    do {
        const int e = turn.e;
        pair({e - 2 * SEARCH_MARGIN, e}, {e, e + 2 * SEARCH_MARGIN}, false);
        Step step = modes::parallelAspiration(outcome(*s1), outcome(*s2), e);
        const char* threads = "4, 3";
        if (step == Step::FailLow) {
            const int r1 = s1->getBestValue();
            pair(modes::failLowFirst(r1), modes::failLowSecond(r1), true);
            step = modes::parallelFailLow(outcome(*s1), outcome(*s2), r1);
            threads = "4, 1";
        } else if (step == Step::FailHigh) {
            const int r2 = s2->getBestValue();
            pair(modes::failHighFirst(r2), modes::failHighSecond(r2), true);
            step = modes::parallelFailHigh(outcome(*s1), outcome(*s2), r2);
            threads = "4, 2";
        }
        if (!settle(step, threads)) return;
    } while (nextDepth());
}

// Bisection of the score with windows of width 2, while the time lasts (depth 1 included).
void Engine::Deepening::mode5() {
    do {
        modes::Bisection bisection(turn.e);
        for (bool again = true; again && timeRemains();) {
            single(bisection.window(), "1");
            again = loopStep(bisection.judge(outcome(*s1)), "5");
        }
    } while (nextDepth());
}

// Two probes of width 2 at a third and two thirds of the bracket.
void Engine::Deepening::mode6() {
    do {
        modes::Trisection trisection(turn.e);
        for (bool again = true; again && timeRemains();) {
            pair(trisection.first(), trisection.second(), false);
            again = loopStep(trisection.judge(outcome(*s1), outcome(*s2)), "6");
        }
    } while (nextDepth());
}

// Probes of width 2 around e that step after the score, moving e itself.
void Engine::Deepening::mode7() {
    do {
        modes::Stepping stepping;
        for (bool again = true; again && timeRemains();) {
            single(modes::Stepping::window(turn.e), "1");
            again = loopStep(stepping.judge(outcome(*s1), turn.e), "7");
        }
    } while (nextDepth());
}

// A ±10 window beside a full-window search; the narrow one is judged first, and the wide one
// is left to stop on its own when it is not needed.
void Engine::Deepening::mode8() {
    do {
        const int e = turn.e;
        s1 = newSearch({e - SEARCH_MARGIN, e + SEARCH_MARGIN}, "1");
        s2 = newSearch({-Search::INFINITY, Search::INFINITY}, "2");
        s1->start();
        s2->start();
        await(*s1, nullptr);
        switch (modes::parallelWindow(outcome(*s1), e)) {
            case modes::Parallel::StopSecondAndEnd:
                s2->stopIt();
                // Read without waiting: a finished flag is published after its move and value.
                if (s2->getLastRunFinished()) {
                    note(*s2);
                    accept(*s2);
                }
                return;
            case modes::Parallel::AcceptFirstStopSecond:
                s2->stopIt();
                accept(*s1);
                break;
            case modes::Parallel::WaitForSecond:
                await(*s2, nullptr);
                if (!s2->getLastRunFinished()) return;
                accept(*s2);
                break;
        }
    } while (nextDepth());
}

std::shared_ptr<Search> Engine::Deepening::newSearch(Window window, const char* name) const {
    return Search::create(engine.p, window.alpha, window.beta, turn.maxDepth, name, turn.startTime,
                          engine.xboard, engine.post, engine.computerWhite);
}

void Engine::Deepening::single(Window window, const char* name) {
    s1 = newSearch(window, name);
    s1->start();
    await(*s1, nullptr);
}

// Both are created before either starts, and every step takes s1 before s2.
void Engine::Deepening::pair(Window first, Window second, bool reSearch) {
    s1 = newSearch(first, reSearch ? "1'" : "1");
    s2 = newSearch(second, reSearch ? "2'" : "2");
    s1->start();
    s2->start();
    await(*s1, s2.get());
}

// From depth 2 on a search may run until the whole allotment is used and is then asked to
// stop; at depth 1 every search runs to its end.
void Engine::Deepening::await(Search& first, Search* second) {
    if (turn.maxDepth > 1) {
        const auto waitLimit = [this] {
            return timecontrol::waitLimit(turn.moveTime, Search::now() - turn.startTime);
        };
        first.join(waitLimit());
        if (second != nullptr) second->join(waitLimit());
        first.stopIt();
        if (second != nullptr) second->stopIt();
    }
    first.join();
    if (second != nullptr) second->join();
    note(first);
    if (second != nullptr) note(*second);
}

bool Engine::Deepening::timeRemains() const {
    return timecontrol::remaining(turn.moveTime, Search::now() - turn.startTime) > 0;
}

// The end of a depth: a mate found, the depth limit or the time test ends the deepening.
bool Engine::Deepening::nextDepth() {
    if (turn.e > MATE_FOUND || turn.maxDepth >= DEPTH_LIMIT) return false;
    ++turn.maxDepth;
    return timeRemains();
}

void Engine::Deepening::accept(const Search& search) {
    turn.bestMove = search.getBestMove();
    turn.e = search.getBestValue();
    if (legal::isLegal(engine.p, search.getBestMove())) turn.acceptedLegalMove = turn.bestMove;
}

// A finished search's move, kept when it is legal here: the turn may need it should the move it
// accepts last not be.
void Engine::Deepening::note(const Search& search) {
    const std::int16_t move = search.getBestMove();
    if (search.getLastRunFinished() && legal::isLegal(engine.p, move)) {
        turn.finishedLegalMove = move;
    }
}

// Modes 2 and 4: an accepted search or a diagnostic ends the depth; false ends the turn.
bool Engine::Deepening::settle(Step step, const char* threads) {
    switch (step) {
        case Step::AcceptFirst:
            accept(*s1);
            return true;
        case Step::AcceptSecond:
            accept(*s2);
            return true;
        case Step::Diagnostic:
            engine.writeOutput(std::string("Should not have happend (threads ") + threads + ")!\n");
            return true;
        default:
            return false;
    }
}

// Modes 5 to 7: true when the depth probes again, after a narrowing or a diagnostic (the same
// probe again); an accepted or unfinished search ends the depth.
bool Engine::Deepening::loopStep(Step step, const char* threads) {
    if (step == Step::Continue) return true;
    settle(step, threads);
    return step == Step::Diagnostic;
}
