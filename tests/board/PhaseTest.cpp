// Game phase and the evaluation counters it recounts; the material balance and the
// null-move threshold, which read the material sums that setPiece keeps current.
#include <gtest/gtest.h>

#include "tests/support/Boards.h"

namespace {

// One row of the phase table. The board is in the set-up string's form and phase is one of the
// Position phase constants.
struct PhaseCase {
    const char* name;
    const char* board;
    int phase;
};
// GoogleTest finds this overload through the argument's type and calls it to describe a parameter.
// Without it, a failing case would be shown as the raw bytes of the struct.
void PrintTo(const PhaseCase& c, std::ostream* os) { *os << c.name; }

// Piece values exclude pawns and kings: knight 300, bishop 310, rook 500, queen 900. The rows
// bracket the limits. Against a bare king, 300 is still an ending while 500 is mating. With
// material on both sides, 1800 is an ending, while 500 + 310 + 900 for White plus 300 for Black
// makes 2010 and a middle game.
const PhaseCase phaseCases[] = {
    {"StartPosition", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
     Position::MIDDLE_GAME},
    {"RookAgainstKing", "4k3/8/8/8/8/8/8/4K2R w - -", Position::MATING},
    {"BlackRookAgainstKing", "r3k3/8/8/8/8/8/8/4K3 w - -", Position::MATING},
    {"BishopKnightAgainstKing", "4k3/8/8/8/8/8/8/2B1KN2 w - -", Position::MATING},
    {"KnightAgainstKing", "4k3/8/8/8/8/8/8/4KN2 w - -", Position::ENDING},
    {"BishopAgainstKnight", "4kn2/8/8/8/8/8/8/2B1K3 w - -", Position::ENDING},
    {"BareKings", "4k3/8/8/8/8/8/8/4K3 w - -", Position::ENDING},
    // The mating rule comes first although the pieces are worth only 1800.
    {"TwoQueensAgainstKing", "4k3/8/8/8/8/8/8/2QQK3 w - -", Position::MATING},
    {"TwoQueensWithPawns", "4k3/p7/8/8/8/8/P7/2QQK3 w - -", Position::ENDING},
    {"PiecesWorth2010", "1n2k3/p7/8/8/8/8/P7/1RBQK3 w - -", Position::MIDDLE_GAME},
    {"SixteenPawns", "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - -", Position::ENDING},
};

class PhaseTable : public testing::TestWithParam<PhaseCase> {};

TEST_P(PhaseTable, FindsPhase) {
    Position p = boards::real(GetParam().board);
    EXPECT_EQ(p.calculateGamePhase(), GetParam().phase) << GetParam().board;
}

// The lambda turns each row's name into the test's name, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Phase, PhaseTable, testing::ValuesIn(phaseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Phase, StartPositionCounters) {
    Position p = boards::real(boards::START);
    ASSERT_EQ(p.calculateGamePhase(), Position::MIDDLE_GAME);
    EXPECT_EQ(p.numberOfWhitePawns, 8);
    EXPECT_EQ(p.numberOfBlackPawns, 8);
    // Pawns are counted per file, a to h. The outer parentheses keep the macro from splitting its
    // arguments at the commas inside the braces.
    EXPECT_EQ(p.whitePawns, (std::array<int, 8>{1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(p.blackPawns, (std::array<int, 8>{1, 1, 1, 1, 1, 1, 1, 1}));
    // Two knights 600, two bishops 620, two rooks 1000 and a queen 900 make 3120; pawns and the
    // king are left out.
    EXPECT_EQ(p.valueOfWhitePieces, 3120);
    EXPECT_EQ(p.valueOfBlackPieces, 3120);
    EXPECT_EQ(p.numberOfWhiteKnights, 2);
    EXPECT_EQ(p.numberOfBlackKnights, 2);
    EXPECT_EQ(p.numberOfWhiteBishops, 2);
    EXPECT_EQ(p.numberOfBlackBishops, 2);
    EXPECT_EQ(p.numberOfWhiteQueens, 1);
    EXPECT_EQ(p.numberOfBlackQueens, 1);
    // Squares are numbered file + 8 * rank from a1 = 0, so e1 is 4 and e8 is 4 + 56 = 60.
    EXPECT_EQ(p.whiteKingSquare, 4);
    EXPECT_EQ(p.blackKingSquare, 60);
}

// Stale values are overwritten, never added to; the king squares and the unmoved-minor
// counters are not part of the reset.
TEST(Phase, RecountsListedCountersAndLeavesTheOthers) {
    Position p = boards::real("2q1k3/1p6/1p6/8/8/2P5/1PP5/1N6 w - -");
    // 77 is far from each right answer, so a recount that added to the old value would show: three
    // white pawns would read 80.
    for (int* counter : {&p.numberOfWhitePawns, &p.numberOfBlackPawns, &p.valueOfWhitePieces,
                         &p.valueOfBlackPieces, &p.numberOfWhiteKnights, &p.numberOfBlackKnights,
                         &p.numberOfWhiteBishops, &p.numberOfBlackBishops, &p.numberOfWhiteQueens,
                         &p.numberOfBlackQueens}) {
        *counter = 77;
    }
    p.whitePawns.fill(9);
    p.blackPawns.fill(9);
    // With no white king to be found, nothing overwrites this mark, so it must survive the
    // recount.
    p.whiteKingSquare = 42;
    p.numberOfWhiteUnmovedMinorPieces = p.numberOfBlackUnmovedMinorPieces = 5;

    EXPECT_EQ(p.calculateGamePhase(), Position::ENDING);
    EXPECT_EQ(p.numberOfWhitePawns, 3);
    // White's pawns stand on b2, c2 and c3, which gives one on the b-file and two on the c-file.
    EXPECT_EQ(p.whitePawns, (std::array<int, 8>{0, 1, 2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(p.blackPawns, (std::array<int, 8>{0, 2, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(p.valueOfWhitePieces, 300);
    EXPECT_EQ(p.valueOfBlackPieces, 900);
    EXPECT_EQ(p.numberOfBlackPawns, 2);
    EXPECT_EQ(p.numberOfWhiteKnights, 1);
    EXPECT_EQ(p.numberOfBlackKnights, 0);
    EXPECT_EQ(p.numberOfWhiteBishops, 0);
    EXPECT_EQ(p.numberOfBlackBishops, 0);
    EXPECT_EQ(p.numberOfWhiteQueens, 0);
    EXPECT_EQ(p.numberOfBlackQueens, 1);
    EXPECT_EQ(p.blackKingSquare, 60);
    EXPECT_EQ(p.whiteKingSquare, 42);  // no white king on this board
    EXPECT_EQ(p.numberOfWhiteUnmovedMinorPieces, 5);
    EXPECT_EQ(p.numberOfBlackUnmovedMinorPieces, 5);
}

// An empty board, without even kings, must pass through the recount and falls into the ending.
TEST(Phase, NewPositionIsAnEnding) {
    Position p;
    EXPECT_EQ(p.calculateGamePhase(), Position::ENDING);
}

// The counters describe the board of their last recount; the material balance is always current.
TEST(Phase, CountersStayStaleUntilRecounted) {
    Position p = boards::real("4k3/8/8/3q4/4P3/8/8/4K3 w - -");
    p.calculateGamePhase();
    // White's pawn is worth 100 and Black's queen 900; the kings cancel out, leaving -800.
    EXPECT_EQ(p.getMaterialBalance(), -800);
    p.makeMove(Position::createMove(28, 35), Position::NO_PROMOTION);  // e4xd5
    EXPECT_EQ(p.numberOfBlackQueens, 1);
    EXPECT_EQ(p.getMaterialBalance(), 100);
    // Code that reads the counters after a move has to call this first, since makeMove leaves them
    // as they were.
    p.calculateGamePhase();
    EXPECT_EQ(p.numberOfBlackQueens, 0);
}

struct NullMoveCase {
    const char* name;
    const char* board;
    bool allowed;
};
void PrintTo(const NullMoveCase& c, std::ostream* os) { *os << c.name; }

// Without the kings, the second row has 500 + 400 on each side, 1800 together, and is allowed. The
// third has 600 for White and 1100 for Black, 1700 together, and is refused.
const NullMoveCase nullMoveCases[] = {
    {"StartPosition", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", true},
    {"TwoRooksEightPawnsAtThreshold", "r3k3/pppp4/8/8/8/8/PPPP4/R3K3 w - -", true},
    {"QueenRookThreePawnsJustBelow", "q3k3/pp6/8/8/8/8/P7/R3K3 w - -", false},
    {"BareKings", "4k3/8/8/8/8/8/8/4K3 w - -", false},
};

class NullMoveTable : public testing::TestWithParam<NullMoveCase> {};

TEST_P(NullMoveTable, ComparesBothSidesMaterialWithThreshold) {
    Position p = boards::real(GetParam().board);
    EXPECT_EQ(p.useNullMoveHeuristic(), GetParam().allowed) << GetParam().board;
}

INSTANTIATE_TEST_SUITE_P(NullMove, NullMoveTable, testing::ValuesIn(nullMoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Material, BalanceIsFromWhitesSide) {
    EXPECT_EQ(boards::real(boards::START).getMaterialBalance(), 0);
    EXPECT_EQ(boards::real("4k3/8/8/8/8/8/8/R3K3 w - -").getMaterialBalance(), 500);
    // A queen and two pawns give Black 900 + 200, so the balance from White's side is -1100.
    EXPECT_EQ(boards::real("q3k3/pp6/8/8/8/8/8/4K3 w - -").getMaterialBalance(), -1100);
}

}  // namespace
