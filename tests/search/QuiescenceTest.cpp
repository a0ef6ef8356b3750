// The quiescence search on set-up positions: the last row, stand pat, the cap of three
// captures, the threat probe and its pass, king captures and the mate end, stop requests.
#include <gtest/gtest.h>

#include "search/Search.h"
#include "tests/search/SearchTestAccess.h"

namespace {

using A = SearchTestAccess;
constexpr int INF = Search::INFINITY;

// White in check from the queen on d2, with a capture of it available.
const std::string IN_CHECK = "4k3/8/8/8/8/8/3q4/3QK3 w - -";

TEST(Quiescence, LastRowAnswersWithMaterialAlone) {
    for (const std::string& board : {IN_CHECK, boards::START}) {
        SCOPED_TRACE(board);
        auto s = searching::at(board, 99);
        Position& p = A::ply(*s, 99);
        EXPECT_EQ(A::quiescent(*s, -INF, INF, 99, true), p.getMaterialBalance());
        EXPECT_EQ(A::nodes(*s), 0);
        EXPECT_EQ(A::moves(*s, 99)[0], 0);  // nothing generated
    }
}

TEST(Quiescence, StandPatReturnsBetaItselfAlsoInCheck) {
    // The rook on h1 gives check; White is 400 ahead.
    auto s = searching::at("4k3/8/8/8/8/8/8/Q3K2r w - -");
    ASSERT_TRUE(A::ply(*s, 0).attackedWhiteKing());
    EXPECT_EQ(A::quiescent(*s, -100, 100, 0, true), 100);
    EXPECT_EQ(A::nodes(*s), 0);
}

TEST(Quiescence, CapturesOnlyNodeWithoutCapturesReturnsMaterialBelowAlpha) {
    auto s = searching::at("4k2r/8/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(A::quiescent(*s, -100, 100, 0, false), -500);
    EXPECT_EQ(A::nodes(*s), 0);
}

TEST(Quiescence, CapturesOnlyNodeSearchesTheFirstThreeCaptures) {
    // The queen can take five pawns; the first three in the list are defended, the fourth
    // (c5) is free but is never tried.
    auto s = searching::at("7k/8/4pp2/b1ppp3/3Q4/2p1p3/8/5n1K w - -");
    Position& p = A::ply(*s, 0);
    std::int16_t list[Search::MAX_NUMBER_OF_MOVES];
    ASSERT_EQ(p.generateMoves(list, true), 5);
    ASSERT_EQ(list[3], searching::move("d4c5"));

    EXPECT_EQ(A::quiescent(*s, -INF, INF, 0, false), p.getMaterialBalance());
    EXPECT_EQ(A::pv(*s, 0)[0], 0);  // no capture beat standing pat
    for (int i = 0; i < 3; ++i) EXPECT_EQ(A::moves(*s, 0)[i], list[i]);
}

TEST(Quiescence, ThreatProbeAddsTheQuietMoves) {
    // The pawn on d5 forks knight and rook; White has no capture.
    auto s = searching::at("k7/8/8/3p4/2N1R3/8/8/7K w - -");
    const int mb = A::ply(*s, 0).getMaterialBalance();
    EXPECT_EQ(A::quiescent(*s, -INF, INF, 0, false), mb);
    EXPECT_EQ(A::nodes(*s), 0);

    auto probing = searching::at("k7/8/8/3p4/2N1R3/8/8/7K w - -");
    EXPECT_EQ(A::quiescent(*probing, -INF, INF, 0, true), mb);
    EXPECT_GT(A::nodes(*probing), 1);
    std::int16_t first = A::pv(*probing, 0)[0];
    ASSERT_GT(first, 0);
    EXPECT_EQ(A::ply(*probing, 0).getPiece(movecode::to(first)),
              Position::EMPTY_SQUARE);  // a quiet move
}

TEST(Quiescence, PassEndsTheEnPassantRight) {
    // Black has just played d7d5 beside its pawn on e5. Were the stale en-passant square kept
    // through the pass, Black's e-pawn would be offered a capture of its own d-pawn.
    auto s = searching::at("4k3/8/8/3pp3/8/8/8/4K3 w - d6");
    ASSERT_NE(A::ply(*s, 0).pawnToCapture, -1);
    EXPECT_EQ(A::quiescent(*s, -INF, INF, 0, true), -200);
    EXPECT_EQ(A::nodes(*s), 1);  // the pass, and nothing to capture after it
    EXPECT_EQ(A::ply(*s, 1).pawnToCapture, -1);
}

TEST(Quiescence, KingCaptureWinsAndLeavesTheRow) {
    auto s = searching::at("4k2R/8/8/8/8/8/8/4K3 w - -", 5);
    A::pv(*s, 5)[0] = 1234;
    EXPECT_EQ(A::quiescent(*s, -INF, INF, 5, false), 20100 - 5);
    EXPECT_EQ(A::pv(*s, 5)[0], 1234);
    EXPECT_EQ(A::nodes(*s), 0);
}

TEST(Quiescence, InCheckWithEveryMoveLosingTheKingIsMate) {
    // Both king moves are captures of defended pieces.
    auto s = searching::at("7k/8/8/8/8/p7/Pp6/Kn5r w - -", 2);
    ASSERT_TRUE(A::ply(*s, 2).attackedWhiteKing());
    EXPECT_EQ(A::quiescent(*s, -INF, INF, 2, true), 2 + 1 - 20100);
    EXPECT_EQ(A::pv(*s, 2)[0], Search::CHECKMATE);
}

TEST(Quiescence, StopRequestReturnsZeroAtOnce) {
    auto s = searching::at("7k/8/4pp2/b1ppp3/3Q4/2p1p3/8/5n1K w - -");
    A::stop(*s);
    EXPECT_EQ(A::quiescent(*s, -INF, INF, 0, true), 0);
    EXPECT_EQ(A::nodes(*s), 0);
}

}  // namespace
