// Position bookkeeping: construction, the start position, set-up, setPiece's list order and
// material, copying and duplicating, and the consistency check of lists, material and occupancy.
// List order is the point here, so boards are often built with setPiece calls in a chosen order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board/Position.h"
#include "tests/board/PositionChecks.h"
#include "tests/support/Boards.h"

namespace {

using boards::square;
using checks::blackList;
using checks::range;
using checks::whiteList;

// One side's full set with the king included: 800 for pawns, 600 for knights, 620 for bishops,
// 1000 for rooks, 900 for the queen and 20000 for the king.
constexpr int START_MATERIAL = 23920;

// Black's start list runs through the back rank a8 to h8 first and then the pawns a7 to h7, so it
// is not in ascending order of squares.
std::vector<int> startBlackList() {
    std::vector<int> list = range(56, 63);
    for (int s : range(48, 55)) list.push_back(s);
    return list;
}

// Marks a sample of the evaluation counters with non-zero values, so that a later step which
// resets or recounts them is noticed. It pairs with expectCountersSet, and the two must be changed
// together.
void setCounters(Position& p) {
    p.numberOfWhitePawns = 7;
    p.valueOfBlackPieces = 1234;
    p.whiteKingSquare = 4;
    p.blackPawns[3] = 2;
}

void expectCountersSet(const Position& p) {
    EXPECT_EQ(p.numberOfWhitePawns, 7);
    EXPECT_EQ(p.valueOfBlackPieces, 1234);
    EXPECT_EQ(p.whiteKingSquare, 4);
    EXPECT_EQ(p.blackPawns[3], 2);
}

TEST(PositionSetup, NewPositionIsEmpty) {
    Position p;
    for (int s = 0; s < 64; ++s) EXPECT_EQ(p.getPiece(s), Position::EMPTY_SQUARE);
    EXPECT_EQ(p.numberOfWhitePieces, 0);
    EXPECT_EQ(p.numberOfBlackPieces, 0);
    EXPECT_EQ(p.whiteMaterial, 0);
    EXPECT_EQ(p.blackMaterial, 0);
    EXPECT_EQ(checks::castles(p), "-");
    // No en passant pawn is -1 because 0 is a real square, a1. The king square has no such marker:
    // its initial 0 also reads as a1, so it means nothing before a recount.
    EXPECT_EQ(p.pawnToCapture, -1);
    EXPECT_EQ(p.numberOfWhitePawns, 0);
    EXPECT_EQ(p.whiteKingSquare, 0);
    EXPECT_EQ(p.whitePawns, (std::array<int, 8>{}));
}

TEST(PositionSetup, InitPositionGivesFixedListsWhateverItHeld) {
    // The old position differs from the start in its pieces, its castling rights and its en
    // passant state, so something left behind by initPosition would show below.
    Position p = boards::real("r3k3/8/8/3pP3/8/8/8/4K2R w Kq d6");
    setCounters(p);
    p.initPosition();

    EXPECT_EQ(whiteList(p), range(0, 15));
    EXPECT_EQ(blackList(p), startBlackList());
    EXPECT_EQ(p.whiteMaterial, START_MATERIAL);
    EXPECT_EQ(p.blackMaterial, START_MATERIAL);
    EXPECT_EQ(checks::castles(p), "KQkq");
    EXPECT_EQ(p.pawnToCapture, -1);
    // Only the squares are compared with the set-up string's board; the list order has been
    // checked above against fixed values.
    EXPECT_EQ(p.chessboard, boards::real(boards::START).chessboard);
    EXPECT_EQ(p.getPiece(square("e1")), Position::WHITE_KING);
    EXPECT_EQ(p.getPiece(square("d8")), Position::BLACK_QUEEN);
    expectCountersSet(p);  // only the game-phase recount writes them
}

TEST(PositionSetup, SetBoardEmptiesAndStoresRights) {
    Position p;
    p.initPosition();
    setCounters(p);
    // The first flag is White's short castling and the fourth Black's long, hence "Kq" below. The
    // en passant square is stored as given, although the board is empty and has no pawn there.
    p.setBoard(true, false, false, true, square("d5"));

    for (int s = 0; s < 64; ++s) EXPECT_EQ(p.getPiece(s), Position::EMPTY_SQUARE);
    EXPECT_EQ(p.numberOfWhitePieces, 0);
    EXPECT_EQ(p.numberOfBlackPieces, 0);
    EXPECT_EQ(p.whiteMaterial, 0);
    EXPECT_EQ(p.blackMaterial, 0);
    EXPECT_EQ(checks::castles(p), "Kq");
    EXPECT_EQ(p.pawnToCapture, square("d5"));
    expectCountersSet(p);

    p.setPiece(square("h1"), Position::WHITE_ROOK);
    p.setPiece(square("e1"), Position::WHITE_KING);
    EXPECT_EQ(whiteList(p), (std::vector<int>{7, 4}));  // the order of the calls
}

// One setPiece call. White pieces are positive, black ones negative, and 0 clears the square.
struct Placement {
    const char* square;
    std::int8_t piece;
};

struct SetPieceCase {
    const char* name;
    bool fromStart;                // initPosition first, else an empty board
    std::vector<Placement> calls;  // setPiece calls, in order
    std::vector<int> white;        // expected lists and material afterwards
    std::vector<int> black;
    int whiteMaterial;
    int blackMaterial;
};

// Takes its first list by value, so it can append to its own copy and return it. Expected lists
// are built from pieces this way because their order is compared, not just their contents.
std::vector<int> joined(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// clang-format off
const std::vector<SetPieceCase> setPieceCases = {
    {"PawnE2ToE4", true, {{"e2", 0}, {"e4", Position::WHITE_PAWN}},
     joined(range(0, 11), {15, 13, 14, 28}), startBlackList(), START_MATERIAL, START_MATERIAL},
    {"EmptyOnEmptySquare", true, {{"e4", 0}}, range(0, 15), startBlackList(), START_MATERIAL,
     START_MATERIAL},
    {"WhiteReplacesWhite", true, {{"b1", Position::WHITE_QUEEN}}, range(0, 15), startBlackList(),
     START_MATERIAL + 600, START_MATERIAL},
    {"BlackReplacesBlack", true, {{"h7", Position::BLACK_QUEEN}}, range(0, 15), startBlackList(),
     START_MATERIAL, START_MATERIAL + 800},
    // A capture appends before it removes, so each side first gives up a piece: 16 is the cap.
    {"WhiteCapturesBlackRook", true, {{"b1", 0}, {"a8", Position::WHITE_KNIGHT}},
     joined({0, 15}, joined(range(2, 14), {56})),
     joined({55}, joined(range(57, 63), range(48, 54))), START_MATERIAL, START_MATERIAL - 500},
    {"BlackCapturesWhiteQueen", true, {{"d8", 0}, {"d1", Position::BLACK_QUEEN}},
     joined({0, 1, 2, 15}, range(4, 14)), joined({56, 57, 58, 55}, joined(range(60, 63),
     joined(range(48, 54), {3}))), START_MATERIAL - 900, START_MATERIAL},
    {"RemoveFirstOfFive", false,
     {{"a1", Position::WHITE_ROOK}, {"b1", Position::WHITE_KNIGHT}, {"c1", Position::WHITE_BISHOP},
      {"d1", Position::WHITE_QUEEN}, {"e1", Position::WHITE_KING}, {"a1", 0}},
     {4, 1, 2, 3}, {}, 20000 + 900 + 310 + 300, 0},
    {"RemoveLastOfFive", false,
     {{"a1", Position::WHITE_ROOK}, {"b1", Position::WHITE_KNIGHT}, {"c1", Position::WHITE_BISHOP},
      {"d1", Position::WHITE_QUEEN}, {"e1", Position::WHITE_KING}, {"e1", 0}},
     {0, 1, 2, 3}, {}, 500 + 300 + 310 + 900, 0},
    {"RemoveBlackInMiddle", false,
     {{"a8", Position::BLACK_ROOK}, {"e8", Position::BLACK_KING}, {"h7", Position::BLACK_PAWN},
      {"e8", 0}, {"g6", Position::BLACK_BISHOP}},
     {}, {56, 55, 46}, 0, 500 + 100 + 310},
};
// clang-format on

class SetPieceTest : public testing::TestWithParam<SetPieceCase> {};

TEST_P(SetPieceTest, KeepsListOrderAndMaterial) {
    const SetPieceCase& c = GetParam();
    Position p;
    if (c.fromStart) p.initPosition();
    for (const Placement& call : c.calls) p.setPiece(square(call.square), call.piece);

    EXPECT_EQ(whiteList(p), c.white);
    EXPECT_EQ(blackList(p), c.black);
    EXPECT_EQ(p.whiteMaterial, c.whiteMaterial);
    EXPECT_EQ(p.blackMaterial, c.blackMaterial);
    EXPECT_EQ(p.inconsistency(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, SetPieceTest, testing::ValuesIn(setPieceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PositionCopy, CopyFromSmallerPositionKeepsOwnCounters) {
    Position destination;
    destination.initPosition();
    setCounters(destination);
    const Position source = boards::real("4k3/8/8/3pP3/8/8/8/4K3 w - d6");

    destination.copyPosition(source);
    checks::expectSameGameState(destination, source);
    EXPECT_EQ(destination.numberOfWhitePieces, 2);
    EXPECT_EQ(destination.numberOfBlackPieces, 2);
    expectCountersSet(destination);
    EXPECT_EQ(destination.inconsistency(), "");
}

// Unlike copyPosition, which leaves the destination's counters standing, duplicatePosition returns
// an object whose counters are zero, even though the original's were set.
TEST(PositionCopy, DuplicateIsIndependentAndHasFreshCounters) {
    Position original;
    original.initPosition();
    setCounters(original);

    Position duplicate = original.duplicatePosition();
    checks::expectSameGameState(duplicate, original);
    EXPECT_EQ(duplicate.numberOfWhitePawns, 0);
    EXPECT_EQ(duplicate.valueOfBlackPieces, 0);
    EXPECT_EQ(duplicate.whiteKingSquare, 0);
    EXPECT_EQ(duplicate.blackPawns, (std::array<int, 8>{}));

    // The move and the turning over change squares and lists in the duplicate. Storage shared
    // between the two objects would make the checks on the original fail.
    duplicate.makeMove(Position::createMove(square("e2"), square("e4")), Position::NO_PROMOTION);
    duplicate.invertPosition();
    EXPECT_EQ(original.getPiece(square("e2")), Position::WHITE_PAWN);
    EXPECT_EQ(whiteList(original), range(0, 15));
    EXPECT_EQ(original.pawnToCapture, -1);
}

struct Corruption {
    const char* name;
    void (*corrupt)(Position&);
    std::string problem;  // empty: still consistent
};

void PrintTo(const Corruption& c, std::ostream* os) { *os << c.name; }

// Each field written past setPiece, on a board with White's e1, e2 and Black's e8 (in that
// list order). Only the board, the lists with their counts, material and occupancy are judged.
const std::vector<Corruption> corruptions = {
    {"Untouched", [](Position&) {}, ""},
    {"StaleEntryPastTheCount", [](Position& p) { p.whitePieces[2] = 99; }, ""},
    {"RightWithoutItsRook", [](Position& p) { p.whiteShortCastle = true; }, ""},
    {"PieceMissingFromTheList",
     [](Position& p) { p.chessboard[square("d4")] = Position::BLACK_KNIGHT; },
     "blackPieces misses d4"},
    {"ListedSquareEmpty", [](Position& p) { p.chessboard[square("e2")] = 0; },
     "whitePieces lists e2"},
    {"ListedTwice",
     [](Position& p) {
         p.blackPieces[1] = square("e8");
         p.numberOfBlackPieces = 2;
     },
     "blackPieces lists e8 twice"},
    {"EntryOffTheBoard", [](Position& p) { p.whitePieces[1] = 64; }, "whitePieces[1] is 64"},
    {"CountPastTheCapacity", [](Position& p) { p.numberOfWhitePieces = 17; },
     "whitePieces has 17 entries"},
    {"NoPieceCode", [](Position& p) { p.chessboard[square("a1")] = 7; },
     "a1 holds the piece code 7"},
    {"MaterialOff", [](Position& p) { p.blackMaterial -= 100; },
     "blackMaterial is 19900 for a board worth 20000"},
    // The pawn taken off by hand everywhere it is public: the occupancy word, which only the
    // board's own operations keep, still has it.
    {"OccupancyLeftBehind",
     [](Position& p) {
         p.chessboard[square("e2")] = 0;
         p.whitePieces[0] = square("e1");
         p.numberOfWhitePieces = 1;
         p.whiteMaterial -= 100;
     },
     "the occupancy word of whitePieces is wrong on e2"},
};

class ConsistencyTest : public testing::TestWithParam<Corruption> {};

TEST_P(ConsistencyTest, FirstProblemNamed) {
    Position p = boards::real("4k3/8/8/8/8/8/4P3/4K3 w - -");
    ASSERT_EQ(whiteList(p), (std::vector<int>{square("e2"), square("e1")}));
    GetParam().corrupt(p);
    EXPECT_EQ(p.inconsistency(), GetParam().problem);
    EXPECT_EQ(p.isConsistent(), GetParam().problem.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsistencyTest, testing::ValuesIn(corruptions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
