// The pawn-structure score through pawnsEvaluation, and its cache: a hit answers whatever the
// phase. The cache is one table for the whole binary and never emptied, so every structure
// here is used by this file alone and scored in one phase only.
#include <gtest/gtest.h>

#include "tests/support/Boards.h"

namespace {

struct PawnCase {
    const char* name;
    const char* board;
    int phase;
    int score;
};
void PrintTo(const PawnCase& c, std::ostream* os) { *os << c.name; }

// Kings stand where they touch no pawn rule.
const PawnCase pawnCases[] = {
    // Advanced 5 + 30, two islands -20, both passed +40.
    {"EndingEdgePawns", "k7/7P/8/8/8/8/P7/7K w - -", Position::ENDING, 55},
    // Three white islands against two: -10; nothing is passed or backward.
    {"Islands", "k7/ppp2ppp/8/8/8/8/PP1PP2P/7K w - -", Position::MIDDLE_GAME, -10},
    // One island -10, doubled -20, only the front pawn passed +20.
    {"TripledPawns", "k7/8/8/8/2P5/2P5/2P5/7K w - -", Position::MIDDLE_GAME, -10},
    // d3 is supported on its own rank; c3 is passed.
    {"SupportedOnOwnRank", "k7/8/8/4p3/8/2PPP3/8/7K w - -", Position::MIDDLE_GAME, 20},
    // d3 is supported on rank 2; c2 is passed.
    {"SupportedOnRankBelow", "k7/8/8/4p3/8/3P4/2P1P3/7K w - -", Position::MIDDLE_GAME, 20},
    // c2 and e3 stand on different ranks: d3 backward -30; c2 passed +20.
    {"BackwardWithoutSupport", "k7/8/8/4p3/8/3PP3/2P5/7K w - -", Position::MIDDLE_GAME, -10},
    // An a-pawn needs only its inner neighbour: b2 supports a3.
    {"EdgePawnSupported", "k7/8/8/1p6/8/P7/1P6/7K w - -", Position::MIDDLE_GAME, 0},
    // b4 blocks the black pawn's file but does not support a3: backward -30.
    {"EdgePawnBackward", "k7/8/8/1p6/1P6/P7/8/7K w - -", Position::MIDDLE_GAME, -30},
    // d5 is above rank 4 and never backward; the black e7 pawn is (+30).
    {"HighPawnNeverBackward", "k7/4p3/8/3P4/8/8/8/7K w - -", Position::MIDDLE_GAME, 30},
    // A pawn on d6 closes the d-file: d3 is not backward; the black e5 pawn is (+30).
    {"BlockedFileNeverBackward", "k7/8/3p4/4p3/8/3P4/8/7K w - -", Position::MIDDLE_GAME, 30},
    // The black pawn beside d4 does not stop it: passed +20.
    {"PassedBesideEnemyPawn", "k7/8/8/8/2pP4/8/2P5/7K w - -", Position::MIDDLE_GAME, 20},
    // On c5, ahead of d4 on the next file, it does.
    {"StoppedByPawnAhead", "k7/8/8/2p5/3P4/8/2P5/7K w - -", Position::MIDDLE_GAME, 0},
    // Rank 7 is always passed, with a black pawn beside it (held up itself by c2): +20.
    {"PawnOnRank7", "k7/1Pp5/8/8/8/8/2P5/7K w - -", Position::MIDDLE_GAME, 20},
    {"NoPawnsMiddleGame", "k7/8/8/8/8/8/8/R6K w - -", Position::MIDDLE_GAME, 0},
    {"NoPawnsEnding", "k7/8/8/8/8/8/8/7K w - -", Position::ENDING, 0},
};

class PawnTable : public testing::TestWithParam<PawnCase> {};

TEST_P(PawnTable, ScoresStructure) {
    Position p = boards::real(GetParam().board);
    p.calculateGamePhase();
    EXPECT_EQ(p.pawnsEvaluation(GetParam().phase), GetParam().score) << GetParam().board;
}

// Black's rules mirror White's: the turned-over structure scores the negation.
TEST_P(PawnTable, TurnedOverNegates) {
    Position p = boards::real(GetParam().board);
    p.invertPosition();
    p.calculateGamePhase();
    EXPECT_EQ(p.pawnsEvaluation(GetParam().phase), -GetParam().score) << GetParam().board;
}

INSTANTIATE_TEST_SUITE_P(Pawns, PawnTable, testing::ValuesIn(pawnCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PawnCache, StoresTheScoreUnderThePawnHashCode) {
    Position p = boards::real("k7/8/8/8/8/1P3P2/8/7K w - -");
    p.calculateGamePhase();
    int score = p.pawnsEvaluation(Position::MIDDLE_GAME);
    int stored = 0;
    ASSERT_TRUE(Position::pawns.lookup(p.getHashPawnCode(), stored));
    EXPECT_EQ(stored, score);
}

TEST(PawnCache, MatingPhaseStoresZeroWithoutLookingAtTheBoard) {
    Position p = boards::real("k7/8/8/6P1/1P6/8/8/7K w - -");
    p.calculateGamePhase();
    EXPECT_EQ(p.pawnsEvaluation(Position::MATING), 0);
    EXPECT_EQ(p.pawnsEvaluation(Position::ENDING), 0);
}

// The cache keeps no phase: the first phase asked decides the score for good.
TEST(PawnCache, EndingScoreAnswersTheMiddleGame) {
    Position p = boards::real("k7/8/8/5P2/8/8/8/7K w - -");
    p.calculateGamePhase();
    EXPECT_EQ(p.pawnsEvaluation(Position::ENDING), 30);  // advanced 20, island -10, passed 20
    EXPECT_EQ(p.pawnsEvaluation(Position::MIDDLE_GAME), 30);
}

TEST(PawnCache, MiddleGameScoreAnswersTheEnding) {
    Position p = boards::real("k7/8/8/8/6P1/8/8/7K w - -");
    p.calculateGamePhase();
    EXPECT_EQ(p.pawnsEvaluation(Position::MIDDLE_GAME), 10);  // island -10, passed 20
    EXPECT_EQ(p.pawnsEvaluation(Position::ENDING), 10);
}

}  // namespace
