// The static evaluation as a table of whole positions with their scores, each score broken
// down in its comment; every position is also scored turned over, which must negate it.
// Pawn structures are cached for the whole binary and phase-blind, so every structure here is
// scored in one phase only (or cancels in every phase, like the start position's).
#include <gtest/gtest.h>

#include "tests/support/Boards.h"

namespace {

struct EvalCase {
    const char* name;
    const char* board;
    int score;
};
void PrintTo(const EvalCase& c, std::ostream* os) { *os << c.name; }

// Comments list the terms that do not cancel: material, rules, unsafe knights (UK), mobility,
// bishops and the pawn structure.
const EvalCase evalCases[] = {
    {"StartPosition", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0},
    // undeveloped pawns -10 against +30, mobility 14 - 4.
    {"AfterE2E4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", 30},
    // centralisation 15 * (3 - 0); pawn terms cancel.
    {"EndingCentralKing", "7k/7p/8/8/3K4/8/P7/8 w - -", 45},
    // 500 + 1000, corner -30, distances -(7 + 7) * 10; no mobility.
    {"MatingBlackKingOnE8", "4k3/8/8/8/8/8/8/R3K3 w - -", 1330},
    {"MatingBlackKingInCorner", "7k/8/8/8/8/8/8/R3K3 w - -", 1360},
    {"BlackMates", "r3k3/8/8/8/8/8/8/4K3 w - -", -1330},
    // 200 + bonus 100, UK -10, mobility 8, pawn -20 (advanced -10, island +10, passed -20).
    {"KnightSingleStepThreat", "k7/8/3p4/8/4N3/8/8/7K w - -", 278},
    // 200 + 100, UK -10 (double step), mobility 8, pawn -15.
    {"KnightDoubleStepThreat", "k7/3p4/8/8/4N3/8/8/7K w - -", 283},
    // 100 + 100, UK -20, mobility 8, pawn -40 (advanced -20, islands +20, passed -40).
    {"KnightThreatenedFromBothSides", "k7/8/3p1p2/8/4N3/8/8/7K w - -", 148},
    // The double step needs the knight on rank 4; on rank 5 only the single step counts.
    {"KnightOnRank5", "k7/3p4/8/4N3/8/8/8/7K w - -", 283},
    // On rank 3 neither test applies: the d6 pawn's step lands beside, not in front.
    {"KnightOnRank3", "k7/8/3p4/8/8/4N3/8/7K w - -", 288},
    {"BlackKnightThreatened", "7k/8/8/4n3/8/3P4/8/K7 w - -", -278},
    // Mobility 2 - 7, bad bishop -6 (white pawns d3, e4 on the bishops' light squares).
    {"BadBishops", "k5b1/8/3p4/4p3/4P3/3P4/8/1B5K w - -", -11},
    // Black bishop on the dark h8: no bishop term, mobility 2 - 2.
    {"BishopsOnDifferentColours", "k6b/8/3p4/4p3/4P3/3P4/8/1B5K w - -", 0},
    // 110 + 100, mobility 2, trapped -150, pawn -45.
    {"TrappedBishopInEnding", "7k/B1p5/1p6/8/8/8/8/K7 w - -", 17},
    {"TrappedBishopOnH7", "k7/5p1B/6p1/8/8/8/8/7K w - -", 17},
    {"TrappedBlackBishop", "k7/8/8/8/8/1P6/b1P5/7K w - -", -17},
    // Middle game: 100, mobility 7 - 7, trapped -150.
    {"TrappedBishopInMiddleGame", "rnbqkbnr/B1pppppp/1p6/8/8/8/PPPPPPPP/RN1QKBNR w KQkq -", -50},
    // The b-pawn on b5 lets the bishop out: 100, mobility 10 - 7.
    {"BishopNotTrapped", "rnbqkbnr/B1pppppp/8/1p6/8/8/PPPPPPPP/RN1QKBNR w KQkq -", 103},
    // A new Position's empty board: both king squares 0, ending.
    {"EmptyBoard", "8/8/8/8/8/8/8/8 w - -", 0},
};

// Middle-game rules, each against the start position's balance (rules 1, 5 and 7 cancel there).
const EvalCase middleGameCases[] = {
    // Rule 3 (queen gone, knights at home) -15, material -900.
    {"QueenGoneMinorsAtHome", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq -", -915},
    // Rule 1 -10 instead of -30, rule 2 -10 (d3 with the bishop on f1), mobility 11 - 4.
    {"PawnBlocksBishop", "rnbqkbnr/pppppppp/8/8/8/3P4/PPP1PPPP/RNBQKBNR w KQkq -", 17},
    // Bishop on c4: no rule 2; mobility 17 - 4.
    {"BishopInFrontOfPawn", "rnbqkbnr/pppppppp/8/8/2B5/3P4/PPP1PPPP/RNBQK1NR w KQkq -", 33},
    // Rule 1 -10, rule 4 -10, rule 7 +10 (one border knight less), mobility 15 - 4.
    {"BlockedGambitPawn", "rnbqkbnr/pppppppp/8/8/3P4/2N5/PPP1PPPP/R1BQKBNR w KQkq -", 31},
    // Rule 1 0, no rule 4 with the e-pawn on e4, rule 7 +10, mobility 25 - 4.
    {"GambitPawnFreedByE4", "rnbqkbnr/pppppppp/8/8/3PP3/2N5/PPP2PPP/R1BQKBNR w KQkq -", 61},
    // King g1 sheltered (rule 5 +30), rule 7 +10, material -610, mobility 4 - 4.
    {"CastledKingSheltered", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w kq -", -570},
    {"CastledKingRookOnH1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ2KR w kq -", -600},
    // Fianchetto: pawn g3 with the bishop on g2 shelters; material -300, mobility 11 - 4.
    {"FianchettoShelters", "rnbqkbnr/pppppppp/8/8/8/6P1/PPPPPPBP/RNBQ1RK1 w kq -", -253},
    {"PawnG3WithoutBishop", "rnbqkbnr/pppppppp/8/8/8/6P1/PPPPPP1P/RNBQ1RK1 w kq -", -600},
    // King h1, f2 empty: sheltered; mobility 6 - 4.
    {"KingOnH1Sheltered", "rnbqkbnr/pppppppp/8/8/8/5P2/PPPPP1PP/RNBQ1R1K w kq -", -568},
    {"KingOnH1PawnOnF2", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1R1K w kq -", -599},
    {"KingOnF1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1KNR w kq -", -309},
    // King d1 unsheltered like e1, and rule 3 -15 as d1 does not hold the queen.
    {"KingOnD1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKQBNR w kq -", -15},
    // Queen side: king b1 behind a2, b2, c2 sheltered; rule 3 -15 (queen gone, g1 at home);
    // material -1510, mobility 4 - 4.
    {"QueenSideKingSheltered", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/1K1R1BNR w kq -", -1485},
    // The rook still on a1 takes the shelter away; mobility 2 - 4.
    {"QueenSideKingRookOnA1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RK3BNR w kq -", -1517},
    // King a1: sheltered only with c2 empty; mobility 5 - 4.
    {"KingOnA1CPawnMoved", "rnbqkbnr/pppppppp/8/8/8/2P5/PP1PPPPP/K2R1BNR w kq -", -1484},
    // King b2 sheltered by the b3 pawn alone; mobility 6 - 4.
    {"KingOnB2PawnOnB3", "rnbqkbnr/pppppppp/8/8/8/1PP5/PK1PPPPP/3R1BNR w kq -", -1483},
    // Rule 5 -30, rule 6 -20 (the black g7 pawn does not count), islands -10.
    {"KingOnOpenFile", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPP1P/RNBQ1RK1 w kq -", -730},
    {"KingOnOpenFileBlackPawnG6", "rnbqkbnr/pppppp1p/6p1/8/8/8/PPPPPP1P/RNBQ1RK1 w kq -", -732},
    // Knight on a1 counts twice (rule 7 -10 against the start), mobility 3 - 4.
    {"KnightInCorner", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/NRBQKBNR w Kkq -", -11},
    // Knight on a4: one border knight as on b1; mobility 6 - 4; UK -10 (double step b7-b5).
    {"KnightOnAFile", "rnbqkbnr/pppppppp/8/8/N7/8/PPPPPPPP/1RBQKBNR w Kkq -", -8},
    // Knight on h3: one border knight as on g1; mobility 6 - 4.
    {"KnightOnHFile", "rnbqkbnr/pppppppp/8/8/8/7N/PPPPPPPP/RNBQKB1R w KQkq -", 2},
    // Knight on d4: rule 7 +10, mobility 9 - 4, UK -20 (double steps of c7 and e7).
    {"KnightInCentre", "rnbqkbnr/pppppppp/8/8/3N4/8/PPPPPPPP/1RBQKBNR w Kkq -", -5},
};

class EvalTable : public testing::TestWithParam<EvalCase> {};

TEST_P(EvalTable, ScoresPosition) {
    Position p = boards::real(GetParam().board);
    EXPECT_EQ(p.evaluatePosition(), GetParam().score) << GetParam().board;
}

// Every rule is applied to Black on the mirrored squares with the opposite sign.
TEST_P(EvalTable, TurnedOverNegates) {
    Position p = boards::real(GetParam().board);
    p.invertPosition();
    EXPECT_EQ(p.evaluatePosition(), -GetParam().score) << GetParam().board;
}

auto caseName = [](const auto& info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(Eval, EvalTable, testing::ValuesIn(evalCases), caseName);
INSTANTIATE_TEST_SUITE_P(MiddleGame, EvalTable, testing::ValuesIn(middleGameCases), caseName);

TEST(Eval, LeavesGameStateUnchanged) {
    Position p = boards::real("r1bqk2r/pp1n1ppp/2p1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQkq -");
    Position before = p;
    p.evaluatePosition();
    EXPECT_EQ(p.chessboard, before.chessboard);
    EXPECT_EQ(p.whitePieces, before.whitePieces);
    EXPECT_EQ(p.blackPieces, before.blackPieces);
    EXPECT_EQ(p.whiteMaterial, before.whiteMaterial);
    EXPECT_EQ(p.blackMaterial, before.blackMaterial);
    EXPECT_EQ(p.pawnToCapture, before.pawnToCapture);
    EXPECT_EQ(p.whiteShortCastle, before.whiteShortCastle);
}

// The king-distance tables, rank 8 first.
TEST(Eval, DistanceTables) {
    const int centre[64] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 3, 3, 2, 1, 1, 1, 1,
                            2, 3, 3, 2, 1, 0, 0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3, 3, 2, 1, 1,
                            1, 1, 2, 3, 3, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3};
    const int corner[64] = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 3, 3, 2, 1, 1, 2, 2, 2, 3, 3, 2,
                            2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 3,
                            3, 2, 2, 2, 1, 1, 2, 3, 3, 2, 1, 1, 0, 1, 2, 3, 3, 2, 1, 0};
    for (int i = 0; i < 64; ++i) {
        const int square = sq::mirrored(i);
        SCOPED_TRACE(Position::codesOfSquares[square]);
        EXPECT_EQ(Position::fromCentre[square], centre[i]);
        EXPECT_EQ(Position::fromCorner[square], corner[i]);
    }
}

}  // namespace
