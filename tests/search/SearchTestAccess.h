// Test hook into a Search: its ply rows, its node searches at a chosen ply, its counter and its
// report line, plus small helpers to build searches on set-up positions.
#pragma once

#include <memory>
#include <string>

#include "search/Search.h"
#include "tests/support/Boards.h"

class SearchTestAccess {
public:
    using Row = Search::Row;

    static Position& ply(Search& s, int depth) { return s.ps[depth]; }
    static Row& pv(Search& s, int depth) { return s.pv[depth]; }
    static Row& moves(Search& s, int depth) { return s.moves[depth]; }
    static std::int64_t& nodes(Search& s) { return s.numberOfNodes; }
    static void stop(Search& s) { s.stopIt(); }

    static int alphaBeta(Search& s, int alpha, int beta, int maxDepth, int depth,
                         bool nullMoveAllowed) {
        return s.FAlphaBeta(alpha, beta, maxDepth, depth, nullMoveAllowed);
    }
    static int quiescent(Search& s, int alpha, int beta, int depth, bool nullMoveAllowed) {
        return s.Quiescent(alpha, beta, depth, nullMoveAllowed);
    }
    static std::string reportLine(const Search& s, int value, std::int64_t usedTime) {
        return s.reportLine(value, usedTime);
    }
    static int historyCount() { return Search::numberOfElements.load(); }
};

namespace searching {

// A search in console mode on the full window; never started unless a test starts it.
inline std::shared_ptr<Search> make(const Position& p, int maxDepth = 1, bool xboard = false,
                                    bool post = false, bool computerWhite = true) {
    return Search::create(p, -Search::INFINITY, Search::INFINITY, maxDepth, "1", Search::now(),
                          xboard, post, computerWhite);
}

// A search with `board` (side to move as White) standing at ply `depth`.
inline std::shared_ptr<Search> at(const std::string& board, int depth = 0) {
    Position p = boards::toMove(board);
    auto s = make(p);
    SearchTestAccess::ply(*s, depth).copyPosition(p);
    return s;
}

// The move code of a coordinate text on the board as it is stored (no mirroring).
inline std::int16_t move(const std::string& text) {
    return movecode::of(boards::square(text.substr(0, 2)), boards::square(text.substr(2, 2)));
}

}  // namespace searching
