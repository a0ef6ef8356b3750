// The move a thinking turn answers with: the decision alone, over a table of what the turn's
// searches left, and whole turns in-process whose searches hand back a move that is not legal
// (a table entry planted for the root position) or whose depth-1 loop accepts nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "board/Legal.h"
#include "driver/Reply.h"
#include "search/Search.h"
#include "tests/driver/EngineInspector.h"
#include "tests/support/Boards.h"

namespace {

// Black's rook pins the bishop: e2d3 is generated but not legal, the king's four steps are.
const std::string PINNED = "4k3/4r3/8/8/8/8/4B3/4K3 w - -";
const std::string MATED = "k7/8/8/8/8/8/5PPP/r5K1 w - -";
const std::string STALEMATED = "k7/8/8/8/8/8/5q2/7K w - -";

int move(const std::string& text) { return legal::moveOf(text, false); }

struct ChoiceCase {
    const char* name;
    std::string setup;
    std::vector<int> candidates;  // the mode's move, the latest accepted and finished legal ones
    int searched;                 // what the stand-in search hands back
    int expected;
    bool searchRuns;
};

TEST(Reply, LegalMoveKeptOtherwiseReplaced) {
    const int none = 0, mate = movecode::CHECKMATE, stalemate = movecode::STALEMATE;
    const std::vector<ChoiceCase> cases = {
        {"legal move kept",
         PINNED,
         {move("e1f1"), move("e1d1"), move("e1d2")},
         move("e1f2"),
         move("e1f1"),
         false},
        {"pinned piece's move: the accepted one",
         PINNED,
         {move("e2d3"), move("e1d1"), none},
         none,
         move("e1d1"),
         false},
        {"no move: the finished one",
         PINNED,
         {none, none, move("e1f1")},
         none,
         move("e1f1"),
         false},
        {"a marker with legal moves: the search",
         PINNED,
         {mate, move("e2d3"), none},
         move("e1f2"),
         move("e1f2"),
         true},
        {"no piece's move: the search",
         PINNED,
         {move("e3e4"), none, none},
         move("e1d1"),
         move("e1d1"),
         true},
        {"the search's move not legal: the first legal",
         PINNED,
         {movecode::NULL_MOVE, none, none},
         move("e2d3"),
         move("e1d2"),
         true},
        {"the search stopped: the first legal",
         PINNED,
         {none, none, none},
         none,
         move("e1d2"),
         true},
        {"mated", MATED, {mate, none, none}, none, mate, false},
        {"mated, no move", MATED, {none, none, none}, none, mate, false},
        {"mated, an illegal move", MATED, {move("g1h1"), none, none}, none, mate, false},
        {"stalemated", STALEMATED, {stalemate, none, none}, none, stalemate, false},
        {"stalemated, the wrong marker", STALEMATED, {mate, none, none}, none, stalemate, false},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool ran = false;
        const auto search = [&c, &ran] {
            ran = true;
            return c.searched;
        };
        const Position p = boards::toMove(c.setup);
        const auto& k = c.candidates;
        EXPECT_EQ(reply::choose(p, {k[0], k[1], k[2]}, search), c.expected);
        EXPECT_EQ(ran, c.searchRuns);
    }
}

// What a turn in `mode` played from `setup` (White to move) when the root position's table
// slot holds `flag`, `merit` and `planted` before the turn: its report lines and its move.
struct Turn {
    std::vector<std::string> reports;
    std::vector<std::string> moves;
    State state;
    Position position;
};

Turn plantedTurn(int mode, const std::string& setup, const std::string& time, std::int8_t flag,
                 int merit, int planted) {
    const int root = boards::real(setup).getHashCode();
    const Session session("xboard\npost\nthreads " + std::to_string(mode) + "\nsetboard " + setup +
                              " 0 1\n" + time + "\ngo\nquit\n",
                          [&](Engine&) {
                              Search::clearTT();
                              Search::tt.Store(root, 50, merit, flag,
                                               static_cast<std::int16_t>(planted));
                          });
    Turn turn{{}, {}, session.state(), session.position()};
    std::istringstream lines(session.output());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("move ", 0) == 0) {
            turn.moves.push_back(line.substr(5));
        } else if (line.find(" T:") != std::string::npos) {
            turn.reports.push_back(line);
        }
    }
    return turn;
}

class ConcurrentIllegalResult : public ::testing::TestWithParam<int> {};

// Every search of the turn hands back the planted move, which the pin makes illegal; the turn
// plays a legal move, and the game record, the book key and the game history get that one.
TEST_P(ConcurrentIllegalResult, TurnPlaysALegalMoveInstead) {
    const Turn turn =
        plantedTurn(GetParam(), PINNED, "time 300", Transposition::EXACT_VALUE, 0, move("e2d3"));
    ASSERT_FALSE(turn.reports.empty());
    for (const std::string& line : turn.reports) {
        EXPECT_NE(line.find(") e2d3 TT"), std::string::npos) << line;
    }
    ASSERT_EQ(turn.moves.size(), 1u);
    const std::string played = turn.moves[0];
    const Position before = boards::toMove(PINNED);
    ASSERT_TRUE(legal::isLegal(before, move(played))) << played;
    EXPECT_EQ(turn.state.openingMoves, "?" + played);  // a set-up keys no book line
    EXPECT_EQ(turn.state.gamePGN, " 1. " + played);
    EXPECT_FALSE(turn.state.moveOfWhite);
    Position after = before;
    after.makeMove(move(played), Position::WHITE_QUEEN);
    EXPECT_EQ(turn.position.toString(), after.toString());
    EXPECT_TRUE(Search::checkRepetition(after.getHashCode()));
}

INSTANTIATE_TEST_SUITE_P(AllModes, ConcurrentIllegalResult, ::testing::Range(1, 9),
                         [](const auto& info) { return "Mode" + std::to_string(info.param); });

// A lower bound far above the score at the root: the first pair fails high on it, the next
// one low on the real score, and from then on the bracket is turned over and both probes fail
// high on the table's value again and again, so depth 1 ends on the time test with nothing
// accepted (no probe scored the middle of its window). The turn still answers, with the move of
// one of its finished probes.
TEST(ConcurrentTripleLoop, DepthOneThatAcceptsNothingStillAnswers) {
    const Turn turn =
        plantedTurn(6, boards::START, "time 300", Transposition::LOWER_BOUND, 1000, 0);
    ASSERT_FALSE(turn.reports.empty());
    for (const std::string& line : turn.reports) {
        // "1 <value> <time> <nodes> T:<name> (<alpha>, <beta>) ..."
        EXPECT_EQ(line.rfind("1 ", 0), 0u) << line;
        const int value = std::stoi(line.substr(2));
        const int alpha = std::stoi(line.substr(line.find(" (") + 2));
        EXPECT_NE(value, alpha + 1) << line;
    }
    ASSERT_EQ(turn.moves.size(), 1u);
    EXPECT_TRUE(legal::isLegal(boards::toMove(boards::START), move(turn.moves[0])))
        << turn.moves[0];
}

}  // namespace
