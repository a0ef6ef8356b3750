// Hash codes and texts: pinned keys and their distinctness, what the position and pawn hash
// codes depend on (and what they ignore), the board pictures of the start position character
// for character, and the field listing.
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

// Index order here must match the flag order in EachCastlingRightHasItsOwnKey, which pairs right 0
// to 3 with the key at the same index.
constexpr int CASTLING_KEYS[4] = {
    Position::zobristWhiteShortCastle, Position::zobristWhiteLongCastle,
    Position::zobristBlackShortCastle, Position::zobristBlackLongCastle};

// Keys as the tables hold them today: every hash code, and with it the bench's search tree,
// rests on them.
TEST(HashTextTest, KeysKeepTheirValues) {
    // Several literals exceed the int range, so they are written as unsigned and cast. The cast
    // keeps the bit pattern: 0xdb9c5598 becomes -610511464, the form in which the table holds it.
    const auto key = [](std::uint32_t bits) { return static_cast<int>(bits); };
    EXPECT_EQ(Position::zobrist[0], key(0xdb9c5598));    // white pawn on a1
    EXPECT_EQ(Position::zobrist[1], key(0x78bc927d));    // white knight on a1
    // An index is 6 x square + piece offset, with 384 added for Black. The king's offset is 5 and
    // e1 is square 4, so 6 x 4 + 5 = 29; h8 is square 63, giving 383 for White and 767 for Black.
    EXPECT_EQ(Position::zobrist[29], key(0xc09a13eb));   // white king on e1
    EXPECT_EQ(Position::zobrist[383], key(0x63764749));  // white king on h8
    EXPECT_EQ(Position::zobrist[384], key(0x00f39e8f));  // black pawn on a1
    EXPECT_EQ(Position::zobrist[767], key(0x45d76f5f));  // black king on h8
    EXPECT_EQ(Position::zobristPawnToCapture[0], key(0x3740a16b));
    EXPECT_EQ(Position::zobristPawnToCapture[7], key(0x73c68442));
}

TEST(HashTextTest, KeysAreDistinctAndNotZero) {
    // A repeated castling key would vanish silently in this construction. It shows up in the size
    // check at the end instead, where the total would fall short of 781.
    std::set<int> distinct(std::begin(CASTLING_KEYS), std::end(CASTLING_KEYS));
    // Zero goes in beforehand so that a zero key fails as a duplicate. Such a key would leave the
    // code unchanged when XORed in, hiding its piece or right.
    distinct.insert(0);
    for (int key : Position::zobrist) EXPECT_TRUE(distinct.insert(key).second) << key;
    for (int key : Position::zobristPawnToCapture) EXPECT_TRUE(distinct.insert(key).second) << key;
    EXPECT_EQ(distinct.size(), 4u + 1u + 768u + 8u);
}

// The codes are XORs of keys, so with nothing to contribute they stay 0. This also expects a newly
// constructed Position to hold no castling right and no en-passant square.
TEST(HashTextTest, EmptyBoardHashesToZero) {
    Position p;
    EXPECT_EQ(p.getHashCode(), 0);
    EXPECT_EQ(p.getHashPawnCode(), 0);
}

TEST(HashTextTest, KeyLayout) {
    // With no rights and no en-passant square, the full code is just the four piece keys: indices
    // 29 (Ke1), 72 (Pe2), 696 (pe7) and 430 (qh1, queen offset 4).
    const Position p = boards::real("8/4p3/8/8/8/8/4P3/4K2q w - -");
    const int e1 = square("e1"), e2 = square("e2"), e7 = square("e7"), h1 = square("h1");
    EXPECT_EQ(p.getHashCode(), Position::zobrist[6 * e1 + 5] ^ Position::zobrist[6 * e2] ^
                                   Position::zobrist[384 + 6 * e7] ^
                                   Position::zobrist[384 + 6 * h1 + 4]);
    // The pawn code reads the same table with another layout: the plain square for a white pawn,
    // 64 + square for a black one. Here that is 12 and 64 + 52 = 116, so a pawn's key in this code
    // differs from its key in the full one.
    EXPECT_EQ(p.getHashPawnCode(), Position::zobrist[e2] ^ Position::zobrist[64 + e7]);
}

// Only which piece stands where counts: the list order does not.
TEST(HashTextTest, ListOrderDoesNotMatter) {
    Position listed;
    listed.initPosition();
    const Position parsed = boards::real(boards::START);
    // Guards the test's point: initPosition lists a1 to h2 upwards while the parser starts from
    // rank 8, and if the two orders ever became equal the comparisons below would prove nothing.
    ASSERT_NE(listed.whitePieces, parsed.whitePieces);
    EXPECT_EQ(listed.getHashCode(), parsed.getHashCode());
    EXPECT_EQ(listed.getHashPawnCode(), parsed.getHashPawnCode());
}

TEST(HashTextTest, EnPassantKeyIsTheFileOnly) {
    Position p = boards::real("4k3/8/8/3pP3/8/8/8/4K3 w - -");
    const int none = p.getHashCode();
    // The field holds the square of the pawn that can be taken, not the square it passed over. It
    // is written directly here, so getHashCode must reflect the fields as they stand when it is
    // called.
    p.pawnToCapture = square("d5");
    const int onD5 = p.getHashCode();
    // XOR cancels every term the two codes share, leaving the en-passant key alone. The d-file has
    // index 3, whichever rank the pawn stands on.
    EXPECT_EQ(onD5 ^ none, Position::zobristPawnToCapture[3]);
    p.pawnToCapture = square("d4");
    EXPECT_EQ(p.getHashCode(), onD5);
    // The pawn code must ignore pawnToCapture: p still has it set, the freshly parsed board does
    // not, and both must agree.
    EXPECT_EQ(p.getHashPawnCode(), boards::real("4k3/8/8/3pP3/8/8/8/4K3 w - -").getHashPawnCode());
}

TEST(HashTextTest, EachCastlingRightHasItsOwnKey) {
    for (int right = 0; right < 4; ++right) {
        SCOPED_TRACE(right);
        // A fresh position for every right, so exactly one of the four is missing when the codes
        // are compared.
        Position p;
        p.initPosition();
        const int before = p.getHashCode();
        bool* flags[4] = {&p.whiteShortCastle, &p.whiteLongCastle, &p.blackShortCastle,
                          &p.blackLongCastle};
        *flags[right] = false;
        // A right that is held has its key in the code; clearing the flag takes that key out, and
        // the XOR of before and after yields it.
        EXPECT_EQ(p.getHashCode() ^ before, CASTLING_KEYS[right]);
    }
}

TEST(HashTextTest, ColourAndSquareChangeTheCode) {
    const std::vector<std::string> boards = {"8/8/8/8/8/8/8/1N6 w - -", "8/8/8/8/8/8/8/1n6 w - -",
                                             "8/8/8/8/8/8/8/2N5 w - -", "8/8/8/8/8/8/8/1B6 w - -",
                                             "8/8/8/8/8/8/1P6/8 w - -", "8/8/8/8/8/8/1p6/8 w - -"};
    std::set<int> codes;
    // The local vector has the same name as the namespace, yet boards::real still resolves: a name
    // in front of :: is looked up among namespaces and types, and variables are ignored.
    for (const std::string& board : boards) codes.insert(boards::real(board).getHashCode());
    EXPECT_EQ(codes.size(), boards.size());
    // Entries 4 and 5 are a white and a black pawn on b2, square 9, so their pawn codes come from
    // indices 9 and 64 + 9 = 73.
    EXPECT_NE(boards::real(boards[4]).getHashPawnCode(), boards::real(boards[5]).getHashPawnCode());
}

TEST(HashTextTest, PawnCodeSeesOnlyPawns) {
    Position p;
    p.initPosition();
    const int pawns = p.getHashPawnCode();
    // A knight move and a lost castling right leave the pawns where they were, so the pawn code
    // must hold; the pawn move further down must change it.
    p.makeMove(Position::createMove(square("g1"), square("f3")), Position::NO_PROMOTION);
    p.whiteLongCastle = false;
    EXPECT_EQ(p.getHashPawnCode(), pawns);
    p.makeMove(Position::createMove(square("e2"), square("e4")), Position::NO_PROMOTION);
    EXPECT_NE(p.getHashPawnCode(), pawns);
}

// Rank 8 is at the top and the a-file on the left; a star marks a black piece. Eight ranks between
// nine rulers make 17 lines.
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

// The board turned by 180 degrees, which is why the king now stands left of the queen. Colours are
// not swapped: White's pieces stay without a star.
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
    // An empty board looks the same from both sides, and it must contain nothing but grid
    // characters.
    EXPECT_EQ(p.toString(), p.toStringInverted());
    EXPECT_EQ(p.toString().find_first_not_of("+-|\n "), std::string::npos);
    p.setPiece(square("b3"), Position::BLACK_KNIGHT);
    // Eight cells of four characters, the closing border character and the newline: 8 x 4 + 1 + 1
    // = 34.
    const int lineLength = 34;
    const std::string normal = p.toString(), inverted = p.toStringInverted();
    EXPECT_EQ(normal.substr(lineLength * (2 * 5 + 1), lineLength),
              "|   | *N|   |   |   |   |   |   |\n");
    // Counted from rank 1, rank 3 is row 2, and with the h-file on the left b becomes the seventh
    // cell.
    EXPECT_EQ(inverted.substr(lineLength * (2 * 2 + 1), lineLength),
              "|   |   |   |   |   |   | *N|   |\n");
}

// getline drops the newline and yields no empty entry after a final one, so the count is the
// number of text lines.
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
    // 64 squares, twice 16 slots and a count, 4 rights, the en-passant square, 2 materials and 2
    // codes make 107. The check is fatal because the lines below index up to 106.
    ASSERT_EQ(dump.size(), 107u);
    EXPECT_EQ(dump[0], "chessboard[0] = 4");
    EXPECT_EQ(dump[4], "chessboard[4] = 6");
    EXPECT_EQ(dump[60], "chessboard[60] = -6");
    EXPECT_EQ(dump[63], "chessboard[63] = -4");
    EXPECT_EQ(dump[64], "whitePieces[0] = 0");
    EXPECT_EQ(dump[79], "whitePieces[15] = 15");
    EXPECT_EQ(dump[80], "numberOfWhitePieces = 16");
    // Black's list begins with the back rank, a8 = 56, and ends with the pawns, h7 = 55.
    EXPECT_EQ(dump[81], "blackPieces[0] = 56");
    EXPECT_EQ(dump[96], "blackPieces[15] = 55");
    EXPECT_EQ(dump[97], "numberOfBlackPieces = 16");
    EXPECT_EQ(dump[98], "whiteShortCastle = true");
    EXPECT_EQ(dump[101], "blackLongCastle = true");
    EXPECT_EQ(dump[102], "pawnToCapture = -1");
    EXPECT_EQ(dump[103], "whiteMaterial = 23920");
    EXPECT_EQ(dump[104], "blackMaterial = 23920");
    EXPECT_EQ(dump[105], "hashCode = " + std::to_string(p.getHashCode()));
    EXPECT_EQ(dump[106], "hashPawnCode = " + std::to_string(p.getHashPawnCode()));
}

// All sixteen slots are listed, the stale ones past the count included.
TEST(HashTextTest, DumpListsStaleSlotsAndTheEnPassantSquare) {
    Position p;
    p.initPosition();
    // The move fills e2's slot with the last entry, h2, and appends e4 in slot 15.
    p.makeMove(Position::createMove(square("e2"), square("e4")), Position::NO_PROMOTION);
    p.whiteLongCastle = false;
    // Emptying e4 lowers the count to 15 but leaves 28 in slot 15. pawnToCapture also keeps 28,
    // since setPiece does not touch it, while White's material drops by a pawn's 100.
    p.setPiece(square("e4"), Position::EMPTY_SQUARE);
    const std::vector<std::string> dump = lines(p.dumpObject());
    ASSERT_EQ(dump.size(), 107u);
    EXPECT_EQ(dump[79], "whitePieces[15] = 28");
    EXPECT_EQ(dump[80], "numberOfWhitePieces = 15");
    EXPECT_EQ(dump[99], "whiteLongCastle = false");
    EXPECT_EQ(dump[102], "pawnToCapture = 28");
    EXPECT_EQ(dump[103], "whiteMaterial = 23820");
}

}  // namespace
