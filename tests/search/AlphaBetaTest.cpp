// The alpha-beta node search on set-up positions: mates and stalemates, repetitions of root
// moves, table entries that cut or narrow, the table move first, check extension, the null
// move and its pass, leaves, the last row and stop requests.
#include <gtest/gtest.h>

#include <vector>

#include "search/Search.h"
#include "tests/search/SearchTestAccess.h"

namespace {

using A = SearchTestAccess;
using T = Transposition;
constexpr int INF = Search::INFINITY;
using searching::move;

// The table and the game history are shared: every test starts and ends with both empty.
class AlphaBeta : public ::testing::Test {
protected:
    void SetUp() override {
        Search::clearTT();
        Search::resetNumberOfElements();
    }
    void TearDown() override { SetUp(); }
};

// Black is a rook up, so a repetition's 0 beats every other root move.
const std::string ROOK_DOWN = "r3k3/8/8/8/8/8/8/4K3 w - -";

int hashAfter(const Position& root, std::int16_t m) {
    Position after = root;
    after.makeMove(m, Position::WHITE_QUEEN);
    return after.getHashCode();
}

TEST_F(AlphaBeta, MateInOneAtTheRoot) {
    auto s = searching::at("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -");
    EXPECT_EQ(A::alphaBeta(*s, -INF, INF, 2, 0, false), 20098);
    EXPECT_EQ(A::pv(*s, 0)[0], move("d1d8"));
    EXPECT_EQ(A::pv(*s, 0)[1], Search::CHECKMATE);
}

TEST_F(AlphaBeta, StalemateAtTheRoot) {
    // The bishop is pinned and both king moves walk into the rook on g8.
    auto s = searching::at("k5rr/8/3b4/8/8/8/7B/7K w - -");
    EXPECT_EQ(A::alphaBeta(*s, -INF, INF, 1, 0, false), 0);
    EXPECT_EQ(A::pv(*s, 0)[0], Search::STALEMATE);
}

TEST_F(AlphaBeta, StalemateAfterARootMove) {
    // Too little material for the null move; stalemating is White's best.
    auto s = searching::at("b6k/1p2K2p/1P5P/8/8/8/8/8 w - -");
    EXPECT_EQ(A::alphaBeta(*s, -INF, INF, 2, 0, false), 0);
    EXPECT_EQ(A::pv(*s, 0)[0], move("e7f8"));
    EXPECT_EQ(A::pv(*s, 0)[1], Search::STALEMATE);
}

TEST_F(AlphaBeta, RootMoveRepeatingTheGameScoresZero) {
    auto s = searching::at(ROOK_DOWN);
    const int withoutHistory = A::alphaBeta(*s, -INF, INF, 2, 0, false);
    EXPECT_LT(withoutHistory, -300);

    Search::clearTT();
    Search::storeHashCode(hashAfter(A::ply(*s, 0), move("e1d1")));
    auto again = searching::at(ROOK_DOWN);
    EXPECT_EQ(A::alphaBeta(*again, -INF, INF, 2, 0, false), 0);
    EXPECT_EQ(A::pv(*again, 0)[0], move("e1d1"));
    EXPECT_EQ(A::pv(*again, 0)[1], Search::REP);
}

TEST_F(AlphaBeta, RepetitionDeeperThanTheRootIsNotSeen) {
    // The start position after Nf3 Nf6 Ng1, reached at ply 3 of the search.
    Position p = boards::toMove(boards::START);
    p.makeMove(move("g1f3"), Position::WHITE_QUEEN);
    p.invertPosition();
    p.makeMove(move("g1f3"), Position::WHITE_QUEEN);  // Black's g8f6, turned over
    p.invertPosition();
    p.makeMove(move("f3g1"), Position::WHITE_QUEEN);

    std::vector<std::int64_t> nodes;
    std::vector<int> values;
    for (bool stored : {false, true}) {
        Search::clearTT();
        Search::resetNumberOfElements();
        if (stored) Search::storeHashCode(p.getHashCode());
        auto s = searching::at(boards::START);
        values.push_back(A::alphaBeta(*s, -INF, INF, 3, 0, false));
        nodes.push_back(A::nodes(*s));
    }
    EXPECT_EQ(values[0], values[1]);
    EXPECT_EQ(nodes[0], nodes[1]);
}

TEST_F(AlphaBeta, ExactRootEntryYieldsToARepeatingMove) {
    for (bool repeating : {false, true}) {
        SCOPED_TRACE(repeating);
        SetUp();
        auto s = searching::at(ROOK_DOWN);
        const Position& root = A::ply(*s, 0);
        Search::tt.Store(root.getHashCode(), 4, -150, T::EXACT_VALUE, move("e1e2"));
        if (repeating) Search::storeHashCode(hashAfter(root, move("e1f1")));
        EXPECT_EQ(A::alphaBeta(*s, -INF, INF, 3, 0, false), repeating ? 0 : -150);
        EXPECT_EQ(A::pv(*s, 0)[0], repeating ? move("e1f1") : move("e1e2"));
        EXPECT_EQ(A::pv(*s, 0)[1], repeating ? Search::REP : Search::TT_MOVE);
    }
}

struct EntryCase {
    const char* name;
    std::int8_t flag;
    int merit;
    int height;
    int alpha;
    int beta;
    int expected;  // the cut's score; 0 when the node is searched
};

class AlphaBetaEntry : public AlphaBeta, public ::testing::WithParamInterface<EntryCase> {};

// A node at ply 3 of the start position with two plies left.
TEST_P(AlphaBetaEntry, DeepEnoughEntryCutsOrNarrows) {
    const EntryCase& c = GetParam();
    auto s = searching::at(boards::START, 3);
    const int hash = A::ply(*s, 3).getHashCode();
    Search::tt.Store(hash, c.height, c.merit, c.flag, move("e2e4"));
    const int value = A::alphaBeta(*s, c.alpha, c.beta, 2, 3, false);
    const T::Entry after = Search::tt.lookup(hash);
    if (c.expected != 0) {
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(A::pv(*s, 3)[0], move("e2e4"));
        EXPECT_EQ(A::pv(*s, 3)[1], Search::TT_MOVE);
        EXPECT_EQ(A::nodes(*s), 0);
        return;
    }
    EXPECT_GT(A::nodes(*s), 0);
    if (c.height > 2) {
        // Searched, but the deeper entry stays as it was.
        EXPECT_EQ(after.merit, c.merit);
        EXPECT_EQ(after.height, c.height);
        EXPECT_EQ(after.flag, c.flag);
    } else {
        // Searched with alpha raised to the bound, so the quiet start position fails low.
        EXPECT_LE(value, c.merit);
        EXPECT_EQ(after.flag, T::UPPER_BOUND);
        EXPECT_EQ(after.merit, value);
        EXPECT_EQ(after.height, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AlphaBetaEntry,
                         ::testing::ValuesIn(std::vector<EntryCase>{
                             {"ExactCuts", T::EXACT_VALUE, 42, 5, -50, 100, 42},
                             {"LowerBoundAboveBetaCuts", T::LOWER_BOUND, 300, 5, -50, 100, 300},
                             {"UpperBoundBelowAlphaCutsWithAlpha", T::UPPER_BOUND, -80, 5, -50, 100,
                              -50},
                             {"LowerBoundRaisesAlpha", T::LOWER_BOUND, 300, 2, -50, 400, 0},
                             {"DeeperBoundIsKept", T::LOWER_BOUND, 300, 6, -50, 400, 0},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlphaBeta, BoundCutAtTheRootScansForRepetitionsFirst) {
    auto s = searching::at(ROOK_DOWN);
    Search::tt.Store(A::ply(*s, 0).getHashCode(), 5, -80, T::UPPER_BOUND, move("e1e2"));
    EXPECT_EQ(A::alphaBeta(*s, -50, 100, 2, 0, false), -50);
    EXPECT_EQ(A::nodes(*s), 5);  // the scan tried each of the five king moves
    EXPECT_EQ(A::pv(*s, 0)[1], Search::TT_MOVE);
}

TEST_F(AlphaBeta, TableMoveIsSearchedFirst) {
    auto s = searching::at(boards::START, 1);
    std::int16_t list[Search::MAX_NUMBER_OF_MOVES];
    const int n = A::ply(*s, 1).generateMoves(list, false);
    // Too shallow to use, but its move still goes first.
    Search::tt.Store(A::ply(*s, 1).getHashCode(), 0, 0, T::UPPER_BOUND, list[5]);
    A::alphaBeta(*s, -INF, INF, 1, 1, false);
    const auto& searched = A::moves(*s, 1);
    EXPECT_EQ(searched[0], list[5]);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(searched[i + 1], list[i]);
    for (int i = 6; i < n; ++i) EXPECT_EQ(searched[i], list[i]);
}

// Bb4+ against White, with plenty of material for a null move.
const std::string CHECKED = "rnbqk1nr/pppp1ppp/8/4p3/1b1P4/8/PPP1PPPP/RNBQKBNR w KQkq -";

TEST_F(AlphaBeta, CheckExtendsTheNodeAndForbidsTheNullMove) {
    auto s = searching::at(CHECKED, 1);
    A::alphaBeta(*s, -INF, INF, 0, 1, true);
    EXPECT_GT(A::nodes(*s), 0);  // not taken as a leaf
    EXPECT_EQ(Search::tt.lookup(A::ply(*s, 1).getHashCode()).height, 1);

    Search::clearTT();
    auto low = searching::at(CHECKED, 1);
    A::alphaBeta(*low, -INF, -1000, 3, 1, true);
    EXPECT_NE(A::pv(*low, 1)[0], Search::NULL_MOVE);
}

TEST_F(AlphaBeta, NullMoveFailHighReturnsBetaAndStoresNothing) {
    // Black has just played d7d5 beside its c-pawn: the pass must end that en-passant right.
    auto s = searching::at("rnbqkbnr/pp2pppp/8/2pp4/8/8/PPPPPPPP/RNBQKBNR w KQkq d6", 1);
    EXPECT_EQ(A::alphaBeta(*s, -INF, -500, 3, 1, true), -500);
    EXPECT_EQ(A::pv(*s, 1)[0], Search::NULL_MOVE);
    EXPECT_EQ(Search::tt.lookup(A::ply(*s, 1).getHashCode()).index, -1);
    EXPECT_EQ(A::ply(*s, 2).pawnToCapture, -1);
    EXPECT_GE(A::nodes(*s), 1);
}

TEST_F(AlphaBeta, LeafTakesWonMaterialOrTheStaticEvaluation) {
    auto winning = searching::at("4k3/8/8/3p4/4P3/8/8/4K3 w - -");
    EXPECT_EQ(A::alphaBeta(*winning, -INF, INF, 0, 0, false), 100);
    EXPECT_EQ(A::pv(*winning, 0)[0], move("e4d5"));

    auto quiet = searching::at(boards::START);
    EXPECT_EQ(A::alphaBeta(*quiet, -INF, INF, 0, 0, false), A::ply(*quiet, 0).evaluatePosition());
}

TEST_F(AlphaBeta, LastRowsAnswerWithoutRowsBeyond) {
    auto last = searching::at(boards::START, 99);
    EXPECT_EQ(A::alphaBeta(*last, -INF, INF, 5, 99, true), A::ply(*last, 99).evaluatePosition());
    EXPECT_EQ(A::nodes(*last), 0);

    auto nearEnd = searching::at(CHECKED, 97);
    A::alphaBeta(*nearEnd, -INF, INF, 6, 97, true);
    EXPECT_GT(A::nodes(*nearEnd), 0);
}

TEST_F(AlphaBeta, StopRequestReturnsZeroAndStoresNothing) {
    auto s = searching::at(boards::START);
    A::stop(*s);
    EXPECT_EQ(A::alphaBeta(*s, -INF, INF, 3, 0, false), 0);
    EXPECT_EQ(A::nodes(*s), 0);
    EXPECT_EQ(Search::tt.lookup(A::ply(*s, 0).getHashCode()).index, -1);
}

}  // namespace
