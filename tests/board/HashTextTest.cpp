// Hash codes and texts: the key tables against their generating sequence, what the position
// and pawn hash codes depend on (and what they ignore), the board pictures of the start
// position character for character, and the field listing.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/Position.h"
#include "tests/support/Boards.h"

namespace {

using boards::square;

// The order here must match that of the flag pointers in EachCastlingRightHasItsOwnKey, which
// pairs a key with its flag by index alone.
constexpr int CASTLING_KEYS[4] = {
    Position::zobristWhiteShortCastle, Position::zobristWhiteLongCastle,
    Position::zobristBlackShortCastle, Position::zobristBlackLongCastle};

// SplitMix64 from the seed 2026, high halves as signed keys, skipping 0, the castling keys
// and repeats: 768 piece keys, then 8 en-passant file keys.
std::vector<int> expectedKeys() {
    std::vector<int> keys;
    // Seeding the set with the castling keys, and with 0 below, lets the one insert test in the
    // loop reject them exactly as it rejects repeats.
    std::set<int> taken(std::begin(CASTLING_KEYS), std::end(CASTLING_KEYS));
    taken.insert(0);
    std::uint64_t state = 2026;
    // 776 = 2 colours * 6 piece types * 64 squares + 8 files. The loop counts accepted keys, not
    // draws: a rejected draw still advances the state, so the next draw takes its place in the
    // sequence.
    while (keys.size() < 776) {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The upper 32 bits are kept bit for bit, so values from 2^31 up become negative keys.
        const auto key = static_cast<std::int32_t>(static_cast<std::uint32_t>(z >> 32));
        if (taken.insert(key).second) keys.push_back(key);
    }
    return keys;
}

TEST(HashTextTest, KeysFollowTheirSequenceAndAreDistinct) {
    const std::vector<int> keys = expectedKeys();
    std::set<int> distinct;
    for (int i = 0; i < 768; ++i) {
        EXPECT_EQ(Position::zobrist[i], keys[i]) << "zobrist " << i;
        distinct.insert(Position::zobrist[i]);
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(Position::zobristPawnToCapture[i], keys[768 + i]) << "file " << i;
        distinct.insert(Position::zobristPawnToCapture[i]);
    }
    // Hash codes are XORs of keys. A key of 0 would make its feature invisible, and two equal keys
    // would cancel each other or make two different boards look alike.
    EXPECT_EQ(distinct.size(), 776u);
    EXPECT_EQ(distinct.count(0), 0u);
    for (int key : CASTLING_KEYS) EXPECT_EQ(distinct.count(key), 0u);
}

// With nothing on the board and no rights, no key is XORed in, so neither code carries a starting
// constant.
TEST(HashTextTest, EmptyBoardHashesToZero) {
    Position p;
    EXPECT_EQ(p.getHashCode(), 0);
    EXPECT_EQ(p.getHashPawnCode(), 0);
}

TEST(HashTextTest, KeyLayout) {
    const Position p = boards::real("8/4p3/8/8/8/8/4P3/4K2q w - -");
    const int e1 = square("e1"), e2 = square("e2"), e7 = square("e7"), h1 = square("h1");
    // The index is 6 * square + type - 1, with 384 added for Black. King e1 (square 4, type 6)
    // gives 29, pawn e2 (12) gives 72, the black pawn e7 (52) 384 + 312 = 696 and the black queen
    // h1 (7) 384 + 42 + 4 = 430. The board has no castling right or en-passant square, so no other
    // key takes part.
    EXPECT_EQ(p.getHashCode(), Position::zobrist[6 * e1 + 5] ^ Position::zobrist[6 * e2] ^
                                   Position::zobrist[384 + 6 * e7] ^
                                   Position::zobrist[384 + 6 * h1 + 4]);
    // The pawn code reads the same table by a layout of its own: white pawns at the square itself
    // (e2 is 12), black ones at 64 + square (e7 is 116).
    EXPECT_EQ(p.getHashPawnCode(), Position::zobrist[e2] ^ Position::zobrist[64 + e7]);
}

// Only which piece stands where counts: the list order does not.
TEST(HashTextTest, ListOrderDoesNotMatter) {
    Position listed;
    listed.initPosition();
    const Position parsed = boards::real(boards::START);
    // Without this the test could pass emptily: equal lists would say nothing about order.
    ASSERT_NE(listed.whitePieces, parsed.whitePieces);
    EXPECT_EQ(listed.getHashCode(), parsed.getHashCode());
    EXPECT_EQ(listed.getHashPawnCode(), parsed.getHashPawnCode());
}

TEST(HashTextTest, EnPassantKeyIsTheFileOnly) {
    Position p = boards::real("4k3/8/8/3pP3/8/8/8/4K3 w - -");
    const int none = p.getHashCode();
    // The field is set by hand, so the pieces stay put and any change in the code comes from this
    // field. d5 is square 35 and d4 is 27; both leave 3 modulo 8, the d-file.
    p.pawnToCapture = square("d5");
    const int onD5 = p.getHashCode();
    EXPECT_EQ(onD5 ^ none, Position::zobristPawnToCapture[3]);
    p.pawnToCapture = square("d4");
    EXPECT_EQ(p.getHashCode(), onD5);
    EXPECT_EQ(p.getHashPawnCode(), boards::real("4k3/8/8/3pP3/8/8/8/4K3 w - -").getHashPawnCode());
}

TEST(HashTextTest, EachCastlingRightHasItsOwnKey) {
    for (int right = 0; right < 4; ++right) {
        SCOPED_TRACE(right);
        // A fresh position each time, so that exactly one right is missing when the codes are
        // compared.
        Position p;
        p.initPosition();
        const int before = p.getHashCode();
        bool* flags[4] = {&p.whiteShortCastle, &p.whiteLongCastle, &p.blackShortCastle,
                          &p.blackLongCastle};
        *flags[right] = false;
        // XOR of the two codes cancels every key they share and leaves the one that the flag
        // switches.
        EXPECT_EQ(p.getHashCode() ^ before, CASTLING_KEYS[right]);
    }
}

TEST(HashTextTest, ColourAndSquareChangeTheCode) {
    const std::vector<std::string> boards = {"8/8/8/8/8/8/8/1N6 w - -", "8/8/8/8/8/8/8/1n6 w - -",
                                             "8/8/8/8/8/8/8/2N5 w - -", "8/8/8/8/8/8/8/1B6 w - -",
                                             "8/8/8/8/8/8/1P6/8 w - -", "8/8/8/8/8/8/1p6/8 w - -"};
    std::set<int> codes;
    // The local vector hides the namespace of the same name, except before `::`, where only
    // namespaces and types are looked up; `boards::real` therefore still compiles.
    for (const std::string& board : boards) codes.insert(boards::real(board).getHashCode());
    EXPECT_EQ(codes.size(), boards.size());
    // White and black pawn on b2 (square 9): pawn keys 9 and 73.
    EXPECT_NE(boards::real(boards[4]).getHashPawnCode(), boards::real(boards[5]).getHashPawnCode());
}

TEST(HashTextTest, PawnCodeSeesOnlyPawns) {
    Position p;
    p.initPosition();
    const int pawns = p.getHashPawnCode();
    // A knight move and a lost castling right must leave the pawn code alone. White then moves
    // again, without the board being turned over.
    p.makeMove(Position::createMove(square("g1"), square("f3")), Position::NO_PROMOTION);
    p.whiteLongCastle = false;
    EXPECT_EQ(p.getHashPawnCode(), pawns);
    p.makeMove(Position::createMove(square("e2"), square("e4")), Position::NO_PROMOTION);
    EXPECT_NE(p.getHashPawnCode(), pawns);
}

const std::string START_PICTURE =
    "+---+---+---+---+---+---+---+---+\n"
    "| *R| *N| *B| *Q| *K| *B| *N| *R|\n"
    "+---+---+---+---+---+---+---+---+\n"
    "| *P| *P| *P| *P| *P| *P| *P| *P|\n"
    "+---+---+---+---+---+---+---+---+\n"
    "|   |   |   |   |   |   |   |   |\n"
    "+---+---+---+---+---+---+---+---+\n"
    "|   |   |   |   |   |   |   |   |\n"
    "+---+---+---+---+---+---+---+---+\n"
    "|   |   |   |   |   |   |   |   |\n"
    "+---+---+---+---+---+---+---+---+\n"
    "|   |   |   |   |   |   |   |   |\n"
    "+---+---+---+---+---+---+---+---+\n"
    "| P | P | P | P | P | P | P | P |\n"
    "+---+---+---+---+---+---+---+---+\n"
    "| R | N | B | Q | K | B | N | R |\n"
    "+---+---+---+---+---+---+---+---+\n";

// The board is rotated, not just flipped, so the king stands left of the queen. The pieces keep
// their colours: the stars stay with Black.
const std::string START_PICTURE_INVERTED =
    "+---+---+---+---+---+---+---+---+\n"
    "| R | N | B | K | Q | B | N | R |\n"
    "+---+---+---+---+---+---+---+---+\n"
    "| P | P | P | P | P | P | P | P |\n"
    "+---+---+---+---+---+---+---+---+\n"
    "|   |   |   |   |   |   |   |   |\n"
    "+---+---+---+---+---+---+---+---+\n"
    "|   |   |   |   |   |   |   |   |\n"
    "+---+---+---+---+---+---+---+---+\n"
    "|   |   |   |   |   |   |   |   |\n"
    "+---+---+---+---+---+---+---+---+\n"
    "|   |   |   |   |   |   |   |   |\n"
    "+---+---+---+---+---+---+---+---+\n"
    "| *P| *P| *P| *P| *P| *P| *P| *P|\n"
    "+---+---+---+---+---+---+---+---+\n"
    "| *R| *N| *B| *K| *Q| *B| *N| *R|\n"
    "+---+---+---+---+---+---+---+---+\n";

TEST(HashTextTest, StartPositionPictures) {
    Position p;
    p.initPosition();
    EXPECT_EQ(p.toString(), START_PICTURE);
    EXPECT_EQ(p.toStringInverted(), START_PICTURE_INVERTED);
}

// Rank 1 at the top and the h-file on the left: a lone piece shows where each picture puts it.
TEST(HashTextTest, PictureOrientation) {
    Position p;
    EXPECT_EQ(p.toString(), p.toStringInverted());
    EXPECT_EQ(p.toString().find_first_not_of("+-|\n "), std::string::npos);
    p.setPiece(square("b3"), Position::BLACK_KNIGHT);
    // Eight cells of 4 characters, the closing border and the newline.
    const int lineLength = 34;
    const std::string normal = p.toString(), inverted = p.toStringInverted();
    EXPECT_EQ(normal.substr(lineLength * (2 * 5 + 1), lineLength),
              "|   | *N|   |   |   |   |   |   |\n");
    EXPECT_EQ(inverted.substr(lineLength * (2 * 2 + 1), lineLength),
              "|   |   |   |   |   |   | *N|   |\n");
}

// getline drops the newlines, and a final newline adds no empty element, so the size is the number
// of lines listed.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(HashTextTest, DumpOfStartPosition) {
    Position p;
    p.initPosition();
    const std::vector<std::string> dump = lines(p.dumpObject());
    // 64 squares, two lists of 16 each with a count, 4 castling flags, the en-passant square, 2
    // material sums and 2 hash codes.
    ASSERT_EQ(dump.size(), 107u);
    EXPECT_EQ(dump[0], "chessboard[0] = 4");
    EXPECT_EQ(dump[4], "chessboard[4] = 6");
    EXPECT_EQ(dump[60], "chessboard[60] = -6");
    EXPECT_EQ(dump[63], "chessboard[63] = -4");
    EXPECT_EQ(dump[64], "whitePieces[0] = 0");
    EXPECT_EQ(dump[79], "whitePieces[15] = 15");
    EXPECT_EQ(dump[80], "numberOfWhitePieces = 16");
    EXPECT_EQ(dump[81], "blackPieces[0] = 56");
    EXPECT_EQ(dump[96], "blackPieces[15] = 55");
    EXPECT_EQ(dump[97], "numberOfBlackPieces = 16");
    EXPECT_EQ(dump[98], "whiteShortCastle = true");
    EXPECT_EQ(dump[101], "blackLongCastle = true");
    EXPECT_EQ(dump[102], "pawnToCapture = -1");
    // 8 * 100 + 2 * 300 + 2 * 310 + 2 * 500 + 900 = 3920 for pawns and pieces, and 20000 for the
    // king.
    EXPECT_EQ(dump[103], "whiteMaterial = 23920");
    EXPECT_EQ(dump[104], "blackMaterial = 23920");
    EXPECT_EQ(dump[105], "hashCode = " + std::to_string(p.getHashCode()));
    EXPECT_EQ(dump[106], "hashPawnCode = " + std::to_string(p.getHashPawnCode()));
}

// All sixteen slots are listed, the stale ones past the count included.
TEST(HashTextTest, DumpListsStaleSlotsAndTheEnPassantSquare) {
    Position p;
    p.initPosition();
    p.makeMove(Position::createMove(square("e2"), square("e4")), Position::NO_PROMOTION);
    p.whiteLongCastle = false;
    p.setPiece(square("e4"), Position::EMPTY_SQUARE);
    const std::vector<std::string> dump = lines(p.dumpObject());
    ASSERT_EQ(dump.size(), 107u);
    // Only slots 0 to 14 are in use now; slot 15 still names e4 (3 * 8 + 4 = 28), which has just
    // been emptied.
    EXPECT_EQ(dump[79], "whitePieces[15] = 28");
    EXPECT_EQ(dump[80], "numberOfWhitePieces = 15");
    EXPECT_EQ(dump[99], "whiteLongCastle = false");
    // The field holds the square of the pawn that moved two steps, not the one it passed over, and
    // setPiece leaves it standing although the pawn is gone.
    EXPECT_EQ(dump[102], "pawnToCapture = 28");
    EXPECT_EQ(dump[103], "whiteMaterial = 23820");
}

}  // namespace
