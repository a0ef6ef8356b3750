// The piece-square evaluation: its tables against the printed values (the black halves
// mirrored), scored positions, and the fall-back to the full evaluation in the mating phase.
#include <gtest/gtest.h>

#include "tests/support/Boards.h"

namespace {

struct TableEntry {
    int type;  // 1..6 as in marlet; 0 for marletEnding
    const char* square;
    int value;  // the white piece's value on that square
};

// Spots where the tables are not symmetric between ranks, files or neighbours.
const TableEntry tableEntries[] = {
    {1, "e4", 25},  {1, "f4", 16}, {1, "f3", 4},  {1, "d5", 27}, {1, "a7", 10}, {1, "e2", 8},
    {2, "b1", -3},  {2, "d4", 30}, {2, "c5", 30}, {2, "c4", 26}, {2, "h8", -7}, {2, "e7", 20},
    {3, "a3", 26},  {3, "a4", 16}, {3, "b7", 29}, {3, "b6", 28}, {3, "d1", 16}, {3, "b2", 29},
    {4, "d1", 3},   {4, "a2", -2}, {4, "h6", -2}, {4, "a1", 0},  {4, "c7", 10}, {4, "b6", 0},
    {5, "a8", -2},  {5, "b6", -2}, {5, "d4", 2},  {5, "b3", 1},  {5, "b2", 0},  {5, "f1", -2},
    {6, "a1", 1},   {6, "b1", 3},  {6, "d1", -8}, {6, "e1", -5}, {6, "h1", 2},  {6, "d3", -9},
    {6, "a4", -20}, {0, "d5", 15}, {0, "e4", 10}, {0, "b6", 7},  {0, "c1", 1},  {0, "h5", 1},
    {0, "a6", 0},
};

TEST(Eval2, TablesHoldPrintedValuesWithMirroredBlackHalves) {
    for (const TableEntry& e : tableEntries) {
        int square = boards::square(e.square);
        SCOPED_TRACE(std::string("type ") + std::to_string(e.type) + " on " + e.square);
        if (e.type == 0) {
            EXPECT_EQ(Position::marletEnding[square], e.value);
            EXPECT_EQ(Position::marletEnding[64 + Position::opposite[square]], e.value);
        } else {
            int base = (e.type - 1) * 128;
            EXPECT_EQ(Position::marlet[base + square], e.value);
            EXPECT_EQ(Position::marlet[base + 64 + Position::opposite[square]], e.value);
        }
    }
}

struct Eval2Case {
    const char* name;
    const char* board;
    int score;
};
void PrintTo(const Eval2Case& c, std::ostream* os) { *os << c.name; }

const Eval2Case eval2Cases[] = {
    {"StartPosition", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0},
    // The stored board as it stands, not turned over: 25 - 8.
    {"AfterE2E4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", 17},
    // Ending: 100 + pawn e2 8 + king e4 10 (ending table) - king e8 2.
    {"EndingKingTable", "4k3/8/8/8/4K3/8/4P3/8 w - -", 116},
    {"BareKings", "4k3/8/8/8/8/8/8/4K3 w - -", 0},
    // Without its b8 knight Black loses 300 and the knight's -3: 297.
    {"BlackKnightOnB8", "r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 297},
    // Mating phase: the full evaluation (500 + 1000 - 30 - 140).
    {"MatingFallsBack", "4k3/8/8/8/8/8/8/R3K3 w - -", 1330},
    // Two minor pieces mate too, with no mobility term: 610 + 1000 - 30 (d6) - 10 x (5 + 3 + 5).
    {"MatingWithTwoMinorPieces", "8/8/3k4/8/8/2N5/8/B3K3 w - -", 1450},
    // Black mates the stored White king in the corner: -900 - 1000 + 0 (a1) + 10 x (3 + 3).
    {"BlackMates", "8/8/8/8/2qk4/8/8/K7 w - -", -1840},
    // A lone bishop is short of a rook's worth: an ending, by the tables (310 + 16 + 2 - 2).
    {"BishopAloneIsAnEnding", "4k3/8/8/8/8/8/8/2B1K3 w - -", 326},
};

class Eval2Table : public testing::TestWithParam<Eval2Case> {};

TEST_P(Eval2Table, ScoresPosition) {
    Position p = boards::real(GetParam().board);
    EXPECT_EQ(p.evaluatePosition2(), GetParam().score) << GetParam().board;
}

TEST_P(Eval2Table, TurnedOverNegates) {
    Position p = boards::real(GetParam().board);
    p.invertPosition();
    EXPECT_EQ(p.evaluatePosition2(), -GetParam().score) << GetParam().board;
}

INSTANTIATE_TEST_SUITE_P(Eval2, Eval2Table, testing::ValuesIn(eval2Cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
