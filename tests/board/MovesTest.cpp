// Making White's moves (castling, pawn moves, the castling and en-passant rights), turning the
// board over, and move text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Position.h"
#include "tests/board/PositionChecks.h"
#include "tests/support/Boards.h"

namespace {

using boards::square;
using checks::blackList;
using checks::range;
using checks::whiteList;
using movecode::of;

// Builds the code from square names without asking whether the move is possible, which the tests
// of unchecked moves rely on.
std::int16_t move(const char* from, const char* to) {
    return Position::createMove(square(from), square(to));
}

// A piece of 0 means that the square must be empty.
struct Occupant {
    const char* square;
    std::int8_t piece;
};

// Squares that are not named go unchecked, so a case has to list the ones a move should have
// emptied as well as those it fills.
void expectOccupants(const Position& p, const std::vector<Occupant>& occupants) {
    for (const Occupant& o : occupants) {
        EXPECT_EQ(p.getPiece(square(o.square)), o.piece) << o.square;
    }
}

TEST(MakeMove, DoubleStepThenTurnOver) {
    Position p;
    p.initPosition();
    p.makeMove(of(sq::E2, sq::E4), Position::NO_PROMOTION);
    // The double step records the pawn's own square, e4, not e3, and does so even though no black
    // pawn stands beside it.
    EXPECT_EQ(p.pawnToCapture, sq::E4);
    std::vector<int> white = range(sq::A1, sq::D2);
    // Moving a piece takes it out of the list and appends it again: the last entry, h2, drops into
    // e2's slot 12, and e4 goes to the end. Move generation follows this order, so it is pinned
    // exactly.
    white.insert(white.end(), {sq::H2, sq::F2, sq::G2, sq::E4});
    EXPECT_EQ(whiteList(p), white);

    // Black's untouched list, a8 to h7, turns into a1 to h2 for the side now standing as White,
    // while the moved side keeps its shuffled order on mirrored squares, e4 becoming e5.
    p.invertPosition();
    EXPECT_EQ(whiteList(p), range(sq::A1, sq::H2));
    std::vector<int> black = range(sq::A8, sq::H8);
    black.insert(black.end(), {sq::A7, sq::B7, sq::C7, sq::D7, sq::H7, sq::F7, sq::G7, sq::E5});
    EXPECT_EQ(blackList(p), black);
    EXPECT_EQ(p.pawnToCapture, sq::E5);
    EXPECT_EQ(p.getPiece(sq::E5), Position::BLACK_PAWN);
    EXPECT_EQ(p.getPiece(sq::E4), Position::EMPTY_SQUARE);
    EXPECT_EQ(p.inconsistency(), "");
}

// castlesAfter uses the letters of the set-up text, with "-" when no right is left. Rights can go
// on both sides at once: a rook taking from h1 to h8 ends White's K and Black's k, leaving "Qq".
struct RightsCase {
    const char* name;
    const char* board;
    const char* from;
    const char* to;
    std::string castlesAfter;
    std::vector<Occupant> after;
};

using P = Position;
// White's and Black's rooks face each other on the a- and h-files, so one board serves castling,
// king steps, rook moves and rook takes rook.
const char* const FULL_RIGHTS = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";

// clang-format off
const std::vector<RightsCase> rightsCases = {
    {"ShortCastling", FULL_RIGHTS, "e1", "g1", "kq",
     {{"e1", 0}, {"f1", P::WHITE_ROOK}, {"g1", P::WHITE_KING}, {"h1", 0}, {"a1", P::WHITE_ROOK}}},
    {"LongCastling", FULL_RIGHTS, "e1", "c1", "kq",
     {{"a1", 0}, {"b1", 0}, {"c1", P::WHITE_KING}, {"d1", P::WHITE_ROOK}, {"e1", 0}}},
    {"KingSteps", FULL_RIGHTS, "e1", "e2", "kq", {{"e2", P::WHITE_KING}, {"h1", P::WHITE_ROOK}}},
    {"KingStepsSideways", FULL_RIGHTS, "e1", "f1", "kq", {{"f1", P::WHITE_KING}, {"g1", 0}}},
    {"RookLeavesH1", FULL_RIGHTS, "h1", "h5", "Qkq", {{"h5", P::WHITE_ROOK}}},
    {"RookLeavesA1", FULL_RIGHTS, "a1", "a5", "Kkq", {{"a5", P::WHITE_ROOK}}},
    {"RookTakesRookH8", FULL_RIGHTS, "h1", "h8", "Qq", {{"h8", P::WHITE_ROOK}, {"h1", 0}}},
    {"KnightTakesRookA8", "r3k2r/8/1N6/8/8/8/8/R3K2R w KQkq -", "b6", "a8", "KQk",
     {{"a8", P::WHITE_KNIGHT}}},
    {"PromotionTakesRookH8", "r3k2r/6P1/8/8/8/8/8/R3K2R w KQkq -", "g7", "h8", "KQq",
     {{"h8", P::WHITE_QUEEN}, {"g7", 0}}},
    {"CaptureOfOtherPieceOnH8", "r3k2n/8/8/8/8/8/1B6/R3K2R w KQkq -", "b2", "h8", "KQkq",
     {{"h8", P::WHITE_BISHOP}}},
    {"RookOffCornerMoves", "r3k2r/8/8/8/8/8/7R/R3K3 w KQkq -", "h2", "h5", "KQkq", {}},
    {"KingNotFromE1DoesNotCastle", "4k3/8/8/8/8/8/8/5K1R w K -", "f1", "g1", "K",
     {{"f1", 0}, {"g1", P::WHITE_KING}, {"h1", P::WHITE_ROOK}}},
    // Castling trusts the right: a set-up may grant it without the rook.
    {"CastlingWithoutRook", "4k3/8/8/8/8/8/8/4K3 w K -", "e1", "g1", "-",
     {{"f1", P::WHITE_ROOK}, {"g1", P::WHITE_KING}}},
};
// clang-format on

class RightsTest : public testing::TestWithParam<RightsCase> {};

TEST_P(RightsTest, MoveAndRightsAfterIt) {
    const RightsCase& c = GetParam();
    Position p = boards::real(c.board);
    // NO_PROMOTION is passed throughout; the case that promotes on h8 expects the queen that
    // makeMove falls back to.
    p.makeMove(move(c.from, c.to), P::NO_PROMOTION);
    EXPECT_EQ(checks::castles(p), c.castlesAfter);
    EXPECT_EQ(p.getPiece(square(c.from)), P::EMPTY_SQUARE);
    expectOccupants(p, c.after);
    // None of the cases is a pawn's double step, so no en-passant square may remain after any of
    // them.
    EXPECT_EQ(p.pawnToCapture, -1);
    EXPECT_EQ(p.inconsistency(), "");
}

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RightsTest, testing::ValuesIn(rightsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The resulting order follows from moving the king first and the rook second, each by filling its
// slot with the last entry and appending the new square. From e1, h1 the king's move gives h1, g1,
// and the rook's then gives g1, f1.
TEST(MakeMove, CastlingListOrder) {
    Position p;
    p.setBoard(true, false, false, false, -1);
    p.setPiece(square("e1"), P::WHITE_KING);
    p.setPiece(square("h1"), P::WHITE_ROOK);
    p.makeMove(of(sq::E1, sq::G1), P::NO_PROMOTION);
    EXPECT_EQ(whiteList(p), (std::vector<int>{sq::G1, sq::F1}));
    // King 20000 plus rook 500: castling moves the rook and must not count it twice.
    EXPECT_EQ(p.whiteMaterial, 20500);

    // The same steps on the long side: a1, e1, h1 becomes a1, h1, c1 after the king, then c1, h1,
    // d1 after the rook.
    Position q = boards::real("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");  // white: a1, e1, h1
    q.makeMove(of(sq::E1, sq::C1), P::NO_PROMOTION);
    EXPECT_EQ(whiteList(q), (std::vector<int>{sq::C1, sq::H1, sq::D1}));
}

// A set-up may grant castling to a side that already has 16 pieces and no rook on h1: there
// is no room for a rook from nowhere, so the king moves alone.
TEST(MakeMove, CastlingWithoutRookOnFullSideKeepsLists) {
    Position p = boards::real("4k3/8/8/8/PPPPPPPP/NNBB4/RR6/3QK3 w K -");
    // The case depends on a full list: with fewer pieces, as in CastlingWithoutRook above, a rook
    // does appear on f1. Here it would be a seventeenth entry in a list of sixteen slots.
    ASSERT_EQ(p.numberOfWhitePieces, 16);
    p.makeMove(of(sq::E1, sq::G1), P::NO_PROMOTION);
    EXPECT_EQ(p.getPiece(square("g1")), P::WHITE_KING);
    EXPECT_EQ(p.getPiece(square("e1")), P::EMPTY_SQUARE);
    EXPECT_EQ(p.numberOfWhitePieces, 16);
    EXPECT_EQ(p.inconsistency(), "");
}

// Material is given as changes, not totals. A pawn that takes a rook and becomes a rook gains
// White 500 - 100 = 400 and costs Black 500. pawnToCapture is the value expected after the move,
// -1 for none.
struct PawnCase {
    const char* name;
    const char* board;
    const char* from;
    const char* to;
    std::int8_t promotedPiece;
    std::vector<Occupant> after;
    int whiteGain;
    int blackLoss;
    int pawnToCapture;
};

// clang-format off
const std::vector<PawnCase> pawnCases = {
    {"DoubleStep", boards::START.c_str(), "e2", "e4", P::NO_PROMOTION,
     {{"e4", P::WHITE_PAWN}, {"e3", 0}}, 0, 0, sq::E4},
    {"SingleStepEndsEnPassantRight", "4k3/8/8/3pP3/8/8/4P3/4K3 w - d6", "e2", "e3",
     P::NO_PROMOTION, {{"e3", P::WHITE_PAWN}, {"d5", P::BLACK_PAWN}}, 0, 0, -1},
    {"KnightMoveEndsEnPassantRight", "4k3/8/8/3pP3/8/8/8/4K1N1 w - d6", "g1", "f3",
     P::NO_PROMOTION, {{"f3", P::WHITE_KNIGHT}}, 0, 0, -1},
    {"EnPassant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5", "d6", P::NO_PROMOTION,
     {{"d6", P::WHITE_PAWN}, {"d5", 0}}, 0, 100, -1},
    {"EnPassantOnTheRight", "4k3/8/8/4Pp2/8/8/8/4K3 w - f6", "e5", "f6", P::NO_PROMOTION,
     {{"f6", P::WHITE_PAWN}, {"f5", 0}}, 0, 100, -1},
    {"DiagonalCaptureIsNotEnPassant", "4k3/8/3n4/3pP3/8/8/8/4K3 w - -", "e5", "d6",
     P::NO_PROMOTION, {{"d6", P::WHITE_PAWN}, {"d5", P::BLACK_PAWN}}, 0, 300, -1},
    {"PromotionDefaultsToQueen", "4k3/P7/8/8/8/8/8/4K3 w - -", "a7", "a8", P::NO_PROMOTION,
     {{"a8", P::WHITE_QUEEN}}, 800, 0, -1},
    {"PromotionToKnight", "4k3/P7/8/8/8/8/8/4K3 w - -", "a7", "a8", P::WHITE_KNIGHT,
     {{"a8", P::WHITE_KNIGHT}}, 200, 0, -1},
    {"PromotionWithCapture", "1r2k3/P7/8/8/8/8/8/4K3 w - -", "a7", "b8", P::WHITE_ROOK,
     {{"b8", P::WHITE_ROOK}, {"a8", 0}}, 400, 500, -1},
};
// clang-format on

class PawnMoveTest : public testing::TestWithParam<PawnCase> {};

TEST_P(PawnMoveTest, BoardMaterialAndEnPassantSquare) {
    const PawnCase& c = GetParam();
    Position p = boards::real(c.board);
    // Both totals are read before the move, as makeMove changes them in place.
    const int whiteBefore = p.whiteMaterial, blackBefore = p.blackMaterial;
    p.makeMove(move(c.from, c.to), c.promotedPiece);
    EXPECT_EQ(p.getPiece(square(c.from)), P::EMPTY_SQUARE);
    expectOccupants(p, c.after);
    EXPECT_EQ(p.whiteMaterial - whiteBefore, c.whiteGain);
    EXPECT_EQ(blackBefore - p.blackMaterial, c.blackLoss);
    // The set-up text names the square passed over, such as d6, but the field holds the pawn's
    // square, d5. Whatever it held before, a move that is not a double step must leave -1.
    EXPECT_EQ(p.pawnToCapture, c.pawnToCapture);
    EXPECT_EQ(p.inconsistency(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, PawnMoveTest, testing::ValuesIn(pawnCases),
                         [](const auto& info) { return std::string(info.param.name); });

// White's e5, e1 becomes e1, d6, since the moved pawn is appended at the end. Black loses the d5
// entry although the move's to-square is d6, so the captured pawn has to be removed separately.
TEST(MakeMove, EnPassantListOrder) {
    Position p = boards::real("4k3/8/8/3pP3/8/8/8/4K3 w - d6");  // white: e5, e1; black: e8, d5
    p.makeMove(of(sq::E5, sq::D6), P::NO_PROMOTION);
    EXPECT_EQ(whiteList(p), (std::vector<int>{sq::E1, sq::D6}));
    EXPECT_EQ(blackList(p), (std::vector<int>{sq::E8}));
}

// The driver makes the opponent's moves unchecked; the lists and material must still hold.
TEST(MakeMove, UncheckedMovesKeepInvariants) {
    Position p;
    p.initPosition();
    // The emptiness of e3 is carried to e7 like a piece, which costs Black a pawn's 100.
    p.makeMove(move("e3", "e7"), P::NO_PROMOTION);  // from an empty square: clears e7
    EXPECT_EQ(p.getPiece(square("e7")), P::EMPTY_SQUARE);
    EXPECT_EQ(p.blackMaterial, 23920 - 100);
    // The king on e1 must leave White's list when the queen replaces it, otherwise two entries
    // would name the same square; hence 15 pieces.
    p.makeMove(move("d1", "e1"), P::NO_PROMOTION);  // onto an own piece: replaces it
    EXPECT_EQ(p.getPiece(square("e1")), P::WHITE_QUEEN);
    EXPECT_EQ(p.numberOfWhitePieces, 15);
    // The list to update depends on the colour of the piece, not on whose move it is: the queen
    // stays in Black's list while White's pawn on d2 is removed.
    p.makeMove(move("d8", "d2"), P::NO_PROMOTION);  // a black piece moved as if White's
    EXPECT_EQ(p.getPiece(square("d2")), P::BLACK_QUEEN);
    EXPECT_EQ(p.inconsistency(), "");
}

TEST(InvertPosition, MirrorsBoardAndSwapsColours) {
    // The board is taken as written although Black is to move; the turn is left to invertPosition.
    // Every part is uneven between the sides, so a half that was not swapped would show.
    const Position original = boards::real("r3k2r/pp6/8/8/4Pp2/8/8/R3K3 b Qkq e3");
    Position p = original;
    p.invertPosition();
    const Position expected = boards::real("r3k3/8/8/4pP2/8/8/PP6/R3K2R w KQq e6");

    // Only the squares are compared with the parsed board. Its lists stand in parse order, which
    // differs from the mirrored order, so they are checked separately below.
    EXPECT_EQ(p.chessboard, expected.chessboard);
    // Rights change sides but keep their wing: Black's k and q become K and Q, and White's Q
    // becomes q.
    EXPECT_EQ(checks::castles(p), "KQq");
    EXPECT_EQ(p.pawnToCapture, square("e5"));
    EXPECT_EQ(p.whiteMaterial, original.blackMaterial);
    EXPECT_EQ(p.blackMaterial, original.whiteMaterial);
    // Each list keeps its order, mirrored: Black's order becomes White's.
    std::vector<int> mirrored;
    // Mirroring flips the rank and keeps the file, so a8 becomes a1.
    for (int s : blackList(original)) mirrored.push_back(sq::mirrored(s));
    EXPECT_EQ(whiteList(p), mirrored);
    mirrored.clear();
    for (int s : whiteList(original)) mirrored.push_back(sq::mirrored(s));
    EXPECT_EQ(blackList(p), mirrored);
    EXPECT_EQ(p.inconsistency(), "");
}

TEST(InvertPosition, TwiceGivesBackTheSamePosition) {
    // Covers the start position, an en-passant square with either side to move, uneven castling
    // rights, and a board without pieces, where both lists are empty.
    std::vector<Position> positions = {
        boards::real(boards::START),
        boards::real("r3k2r/pp6/8/8/4Pp2/8/8/R3K3 b Qkq e3"),
        boards::real("8/8/8/8/8/8/8/8 w - -"),
        boards::real("1r2k3/P7/8/3pP3/8/8/8/4K2R w Kq d6"),
    };
    // Unlike the parsed positions, this one has lists whose order comes from moves and captures
    // being played.
    Position played;
    played.initPosition();
    for (const char* m : {"g1f3", "b8c6", "e2e4", "d7d5", "e4d5", "d8d5"}) {
        // The first two characters are copied because they have no terminator of their own, while
        // m + 2 already ends after the to-square. The temporary string lives until the full
        // expression ends, so its pointer stays valid during the call.
        played.makeMove(move(std::string(m, 2).c_str(), m + 2), P::NO_PROMOTION);
        played.invertPosition();
    }
    positions.push_back(played);

    for (std::size_t i = 0; i < positions.size(); ++i) {
        SCOPED_TRACE(i);
        // Works on a copy so that positions[i] stays as the reference for the comparison.
        Position p = positions[i];
        p.invertPosition();
        p.invertPosition();
        checks::expectSameGameState(p, positions[i]);
    }
}

// With moveOfWhite false the code is still in the mover's view, and both squares are mirrored for
// the text: e2e4 reads e7e5.
struct TextCase {
    std::int16_t move;
    bool moveOfWhite;
    const char* text;
};

TEST(MoveToString, Cases) {
    // Code 0 prints as a1a1 and 4095 as h8h8, so the extremes of the square range are still
    // treated as moves. The markers print their name, the same for either side in the TT pair.
    const std::vector<TextCase> cases = {
        {of(sq::E2, sq::E4), true, "e2e4"},
        {of(sq::E2, sq::E4), false, "e7e5"},
        {of(sq::E1, sq::G1), false, "e8g8"},
        {0, true, "a1a1"},
        {0, false, "a8a8"},
        {of(sq::H8, sq::H8), true, "h8h8"},
        {of(sq::H8, sq::H8), false, "h1h1"},
        {movecode::CHECKMATE, true, "checkmate"},
        {movecode::STALEMATE, false, "stalemate"},
        {movecode::TT_MOVE, true, "TT"},
        {movecode::TT_MOVE, false, "TT"},
        {movecode::NULL_MOVE, true, "NM"},
        {movecode::REP, false, "REP"},
        {of(sq::G7, sq::H8), true, "g7h8"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.move) + (c.moveOfWhite ? " white" : " black"));
        EXPECT_EQ(Position::moveToString(c.move, c.moveOfWhite), c.text);
    }
}

TEST(MoveCode, CreateAndKingCaptureTest) {
    // The layout is fixed, from-square x 64 + to-square, so here the codes stand as numbers.
    EXPECT_EQ(Position::createMove(sq::E2, sq::E4), 796);
    // The largest code two squares can give: 63 x 64 + 63 = 4095.
    EXPECT_EQ(Position::createMove(sq::H8, sq::H8), 4095);
    const Position p = boards::real("4k3/8/8/8/8/8/8/R3K3 w - -");
    // The test looks at what stands on the to-square and not at whether the piece can get there: a
    // rook on a1 does not reach e8 in one move.
    EXPECT_TRUE(p.isBlackKingBeingCaptured(move("a1", "e8")));
    EXPECT_FALSE(p.isBlackKingBeingCaptured(move("a1", "a8")));
    EXPECT_FALSE(p.isBlackKingBeingCaptured(move("e8", "e1")));  // only the to-square counts
}

// The search's one-pass forms against the three steps they replace, over every node and move
// of small pseudo-legal trees: castling with and without its rook, en passant, promotions
// onto rook squares, king captures. The one-pass forms build the occupancy words on their own,
// so those are checked against the board, and the attack tests that read them compared too.
void expectOnePassFormsAgree(const Position& p, int depth) {
    std::int16_t moves[P::MAX_GENERATED];
    const int n = p.generateMoves(moves, false);
    // Both boards are reused for every move, so the copying calls must overwrite all state;
    // anything left over from the previous move would show as a difference.
    Position stepwise, onePass;
    stepwise.copyPosition(p);
    stepwise.invertPosition();
    // First the plain turn, without a move, against copying and then inverting.
    onePass.copyInverted(p);
    checks::expectSameGameState(onePass, stepwise);
    EXPECT_EQ(onePass.inconsistency(), "");
    // Stops at the first failure, which also ends the loops of the callers further up, so one
    // fault does not print a message for every later node.
    for (int i = 0; i < n && !testing::Test::HasFailure(); ++i) {
        SCOPED_TRACE(P::moveToString(moves[i], true));
        stepwise.copyPosition(p);
        // copyMakeInverted takes no promotion piece, so agreement with this call means that it
        // promotes to a queen.
        stepwise.makeMove(moves[i], P::WHITE_QUEEN);
        stepwise.invertPosition();
        onePass.copyMakeInverted(p, moves[i]);
        checks::expectSameGameState(onePass, stepwise);
        EXPECT_EQ(onePass.inconsistency(), "");
        EXPECT_EQ(onePass.getHashCode(), stepwise.getHashCode());
        // Compared at every depth, as it reads the occupancy words that the one-pass form has
        // built itself.
        EXPECT_EQ(onePass.attackedWhiteKing(), stepwise.attackedWhiteKing());
        // The last level skips the sweep over 64 squares and the recursion. Starting from depth 3,
        // the sweep therefore runs for the children made at depths 3 and 2.
        if (depth == 1) continue;
        for (int s = 0; s < 64; ++s) {
            // A fatal check leaves just this call; the loops above then stop through HasFailure.
            ASSERT_EQ(onePass.attackedSquareByBlack(s), stepwise.attackedSquareByBlack(s)) << s;
            ASSERT_EQ(onePass.attackedSquareByWhite(s), stepwise.attackedSquareByWhite(s)) << s;
        }
        // Goes on from the one-pass result, so an error that the comparisons missed could still
        // surface deeper down. The callee has its own two boards and leaves this one unchanged.
        expectOnePassFormsAgree(onePass, depth - 1);
    }
}

TEST(OnePassForms, AgreeWithCopyMakeAndTurnOver) {
    for (const char* board : {
             "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
             "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
             "r3k2r/1P4P1/8/3pP3/8/8/6p1/R3K2R w KQkq d6",
             "4k3/8/8/8/8/8/8/R3K2R w KQkq -",  // rights without rooks on the far side
         }) {
        SCOPED_TRACE(board);
        // toMove hands over a board on which the side to move stands as White, which generateMoves
        // and both ways of making a move expect.
        expectOnePassFormsAgree(boards::toMove(board), 3);
    }
}

}  // namespace
