// Class-wide constant tables of Position: board geometry, square names, piece letters and
// values, hash keys, piece-square values and the four move tables. All are computed at compile
// time, so they exist before any Position and are read by every thread without locks.
// The order of entries in the move tables is the order in which moves are generated.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "board/Squares.h"

namespace tables {

// Only the first `count` entries are targets. The rest stay 0, which is also a1, so a loop that
// ran to 8 would find moves to a1 that do not exist.
struct SquareList {
    std::int8_t count = 0;
    std::array<std::int8_t, 8> squares{};
};

// One direction from a square outward to the edge; never empty.
struct Ray {
    std::int8_t length = 0;
    std::array<std::int8_t, 7> squares{};
};

// At most four rays, one per direction of a rook or bishop. A direction that leaves the board at
// once takes no slot, so `count` is 2 for a rook on a1 and the index of a ray does not tell its
// direction.
struct RaySet {
    std::int8_t count = 0;
    std::array<Ray, 4> rays{};
};

constexpr std::array<int, 64> makeRow() {
    std::array<int, 64> t{};
    for (int s = 0; s < 64; ++s) t[s] = s / 8;
    return t;
}
constexpr std::array<int, 64> makeColumn() {
    std::array<int, 64> t{};
    for (int s = 0; s < 64; ++s) t[s] = s % 8;
    return t;
}
constexpr std::array<int, 64> makeOpposite() {
    std::array<int, 64> t{};
    for (int s = 0; s < 64; ++s) t[s] = sq::mirrored(s);
    return t;
}

// Ranks and files count from 0: e4 is square 28, so row 28 / 8 = 3 and column 28 % 8 = 4.
inline constexpr std::array<int, 64> row = makeRow();
inline constexpr std::array<int, 64> column = makeColumn();
inline constexpr std::array<int, 64> opposite = makeOpposite();

constexpr std::array<std::string_view, 64> makeCodesOfSquares() {
    std::array<std::string_view, 64> t{};
    for (int s = 0; s < 64; ++s) t[s] = sq::name(s);
    return t;
}

// The views point into the letters held by Squares.h, so no text is copied and a view stays valid
// for the whole run.
inline constexpr std::array<std::string_view, 64> codesOfSquares = makeCodesOfSquares();

// Shares its index with pieceValue: 0 is no piece, 1 to 6 are pawn, knight, bishop, rook, queen,
// king.
inline constexpr std::string_view lettersOfPieces = " PNBRQK";
// The king outweighs any army a game can produce: nine queens, two rooks, two bishops and two
// knights come to 8100 + 1000 + 620 + 600 = 10320.
inline constexpr std::array<int, 7> pieceValue = {0, 100, 300, 310, 500, 900, 20000};

// King steps between two squares on an empty board: the larger of the rank and file differences,
// since a diagonal step covers one of each. From a1 to g3 that is max(2, 6) = 6. The signs are
// turned by hand because std::abs cannot be relied on in a constant expression.
constexpr int kingDistance(int a, int b) {
    int dr = a / 8 - b / 8;
    int dc = a % 8 - b % 8;
    if (dr < 0) dr = -dr;
    if (dc < 0) dc = -dc;
    return dr > dc ? dr : dc;
}

template <std::size_t N>
constexpr std::array<int, 64> nearestDistance(const std::array<int, N>& targets) {
    std::array<int, 64> t{};
    for (int s = 0; s < 64; ++s) {
        // One more than the greatest distance on the board, 7, so the first target replaces it.
        int best = 8;
        for (int target : targets) {
            int d = kingDistance(s, target);
            if (d < best) best = d;
        }
        t[s] = best;
    }
    return t;
}

// Targets are d4, e4, d5 and e5. Values run from 0 on those four to 3 on the edge; a1 is 3 steps
// from d4.
inline constexpr std::array<int, 64> fromCentre =
    nearestDistance(std::array<int, 4>{27, 28, 35, 36});
inline constexpr std::array<int, 64> fromCorner = nearestDistance(std::array<int, 4>{0, 7, 56, 63});

// Piece-square values, white halves written with rank 8 first; the black half of each type is
// the white half mirrored between rank 1 and rank 8.
inline constexpr int marletWhite[6][64] = {
    {0,  0,  0,  0,  0,  0,  0,  0,  10, 15, 24, 32, 32, 24, 15, 10,  // pawn
     10, 15, 24, 32, 32, 24, 15, 10, 6,  11, 18, 27, 27, 16, 11, 6,
     4,  7,  18, 25, 25, 16, 7,  4,  4,  6,  12, 15, 15, 4,  6,  4,
     2,  3,  4,  8,  8,  4,  3,  2,  0,  0,  0,  0,  0,  0,  0,  0},
    {-7, -3, 1,  3,  3,  1,  -3, -7, 2,  6,  14, 20, 20, 14, 6,  2,  // knight
     6,  14, 28, 32, 32, 28, 14, 6,  8,  18, 30, 32, 32, 30, 18, 8,
     8,  18, 26, 30, 30, 26, 18, 8,  6,  14, 22, 26, 26, 22, 14, 6,
     2,  6,  14, 20, 20, 14, 6,  2,  -7, -3, 1,  3,  3,  1,  -3, -7},
    {16, 16, 16, 16, 16, 16, 16, 16, 16, 29, 31, 31, 31, 31, 29, 16,  // bishop
     16, 28, 32, 32, 32, 32, 28, 16, 16, 26, 32, 32, 32, 32, 26, 16,
     16, 26, 32, 32, 32, 32, 26, 16, 26, 28, 32, 32, 32, 32, 28, 26,
     26, 29, 31, 31, 31, 31, 29, 26, 16, 16, 16, 16, 16, 16, 16, 16},
    {0,  0, 0, 0, 0, 0, 0, 0,  10, 10, 10, 10, 10, 10, 10, 10,  // rook
     -2, 0, 0, 0, 0, 0, 0, -2, -2, 0,  0,  0,  0,  0,  0,  -2,
     -2, 0, 0, 0, 0, 0, 0, -2, -2, 0,  0,  0,  0,  0,  0,  -2,
     -2, 0, 0, 0, 0, 0, 0, -2, 0,  0,  0,  3,  3,  0,  0,  0},
    {-2, -2, 0, 0, 0, 0,  0,  0,  -2, -2, 0, 0, 0, 0, 0, 0,  // queen
     -2, -2, 0, 0, 0, 0,  0,  0,  0,  0,  0, 2, 2, 0, 0, 0,
     0,  0,  0, 2, 2, 0,  0,  0,  0,  1,  1, 1, 1, 0, 0, 0,
     0,  0,  1, 1, 1, 0,  0,  0,  -2, -2, -2, 0, 0, -2, -2, -2},
    {-20, -20, -20, -20, -20, -20, -20, -20, -20, -20, -20, -20, -20, -20, -20, -20,  // king
     -20, -20, -20, -20, -20, -20, -20, -20, -20, -20, -20, -20, -20, -20, -20, -20,
     -20, -20, -20, -20, -20, -20, -20, -20, -7,  -7,  -7,  -9,  -9,  -7,  -7,  -7,
     -5,  -5,  -5,  -5,  -5,  -5,  -5,  -5,  1,   3,   5,   -8,  -5,  -8,  5,   2}};

// A single table rather than one per piece type, in the same layout with rank 8 first. Its peak of
// 15 stands on d5 and e5 as White sees them.
inline constexpr int marletEndingWhite[64] = {
    0, 0, 0,  0,  0,  0,  0, 0, 0, 2, 4,  5,  5,  4,  2, 0, 0, 7, 10, 12, 12, 10, 7, 0,
    1, 4, 12, 15, 15, 12, 4, 1, 1, 4, 10, 10, 10, 10, 4, 1, 1, 4, 6,  7,  7,  6,  4, 1,
    0, 2, 4,  5,  5,  4,  2, 0, 0, 0, 1,  2,  2,  1,  0, 0};

// Index is type * 128, plus 64 for Black, plus the real square, with type 0 for the pawn up to 5
// for the king. A White pawn on e4 (28) reads row entry 28 ^ 56 = 36, which is 25; the same 25
// goes to entry 64 + 36 = 100, a Black pawn on e5. Black's half is not negated, so both halves are
// scores from the owner's side.
constexpr std::array<int, 768> makeMarlet() {
    std::array<int, 768> t{};
    for (int type = 0; type < 6; ++type) {
        for (int s = 0; s < 64; ++s) {
            int value = marletWhite[type][sq::mirrored(s)];
            t[type * 128 + s] = value;
            t[type * 128 + 64 + sq::mirrored(s)] = value;
        }
    }
    return t;
}
// Laid out like one type of marlet: White's 64 squares, then Black's. The 15 of d5 lands in entry
// 35 for White and in 64 + 27 = 91, d4, for Black.
constexpr std::array<int, 128> makeMarletEnding() {
    std::array<int, 128> t{};
    for (int s = 0; s < 64; ++s) {
        int value = marletEndingWhite[sq::mirrored(s)];
        t[s] = value;
        t[64 + sq::mirrored(s)] = value;
    }
    return t;
}

inline constexpr std::array<int, 768> marlet = makeMarlet();
inline constexpr std::array<int, 128> marletEnding = makeMarletEnding();

// The castling rights' hash keys, fixed by hand.
inline constexpr int zobristWhiteShortCastle = 0x2183e757;
inline constexpr int zobristWhiteLongCastle = 0x303e50fd;
// The literal does not fit a signed int, so it is written unsigned and cast; the key keeps its 32
// bits and reads as a negative number.
inline constexpr int zobristBlackShortCastle = static_cast<int>(0xdeaca16cu);
inline constexpr int zobristBlackLongCastle = 0x7d0e59e4;

// The other hash keys: a fixed SplitMix64 sequence from the seed 2026, high 32 bits of each
// output, skipping 0, the four castling keys and repeats, so every build hashes alike.
struct ZobristKeys {
    std::array<int, 768> pieces{};
    std::array<int, 8> pawnToCapture{};
};

// Draws 768 + 8 keys in one run and then splits them. Their order is part of the result: another
// seed, constant or split changes the hashes, and keys inserted ahead of the last eight would
// shift those.
constexpr ZobristKeys makeZobrist() {
    constexpr int castling[4] = {zobristWhiteShortCastle, zobristWhiteLongCastle,
                                 zobristBlackShortCastle, zobristBlackLongCastle};
    std::array<int, 776> keys{};
    std::uint64_t state = 2026;
    int taken = 0;
    while (taken < 776) {
        // The state is unsigned, so its overflow wraps by definition and the sequence is the same
        // on each platform.
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z = z ^ (z >> 31);
        int candidate = static_cast<int>(static_cast<std::uint32_t>(z >> 32));
        // Keys are combined by exclusive or in Zobrist hashing: a key of 0 would leave the hash
        // unchanged, and two equal keys would cancel each other out.
        bool usable = candidate != 0;
        for (int c : castling) usable = usable && candidate != c;
        // Compares with the keys taken so far, about 776 * 775 / 2 = 300700 comparisons in all.
        // The compiler does this work, and it grows with the square of the key count, against the
        // compiler's limit on constant evaluation.
        for (int i = 0; usable && i < taken; ++i) usable = keys[i] != candidate;
        if (usable) keys[taken++] = candidate;
    }
    ZobristKeys result{};
    for (int i = 0; i < 768; ++i) result.pieces[i] = keys[i];
    for (int i = 0; i < 8; ++i) result.pawnToCapture[i] = keys[768 + i];
    return result;
}

inline constexpr ZobristKeys zobristKeys = makeZobrist();
// References to the members of zobristKeys, so the shorter names add no second copy of the keys.
inline constexpr const std::array<int, 768>& zobrist = zobristKeys.pieces;
inline constexpr const std::array<int, 8>& zobristPawnToCapture = zobristKeys.pawnToCapture;

// A step (rank delta, file delta) from s, or -1 when it leaves the board.
constexpr int step(int s, int dr, int dc) {
    // Rank and file are checked apart because a plain index offset would wrap round the edge: h1 +
    // 1 is 8, which is a2, while here file 8 gives -1.
    int r = s / 8 + dr;
    int c = s % 8 + dc;
    return (r < 0 || r > 7 || c < 0 || c > 7) ? -1 : r * 8 + c;
}

// Rank first, then file, with north and east positive: {1, 0} is one rank up and {0, 1} one file
// towards h.
struct Delta {
    int dr;
    int dc;
};

// Keeps the order of `deltas` and leaves out steps that miss the board. N may be at most 8, the
// room in a SquareList. With the king's deltas a1 yields a2, b2, b1.
template <std::size_t N>
constexpr SquareList stepsFrom(int s, const std::array<Delta, N>& deltas) {
    SquareList list{};
    for (const Delta& d : deltas) {
        int t = step(s, d.dr, d.dc);
        if (t >= 0) list.squares[list.count++] = static_cast<std::int8_t>(t);
    }
    return list;
}

constexpr std::array<SquareList, 64> makeKingMoves() {
    // North-west, north, north-east, west, east, south-west, south, south-east. Reordering these
    // entries reorders the generated king moves.
    constexpr std::array<Delta, 8> order = {
        {{1, -1}, {1, 0}, {1, 1}, {0, -1}, {0, 1}, {-1, -1}, {-1, 0}, {-1, 1}}};
    std::array<SquareList, 64> t{};
    for (int s = 0; s < 64; ++s) t[s] = stepsFrom(s, order);
    return t;
}

// Knight offsets by name: -17, -10, +6, +15, +17, +10, -6, -15.
inline constexpr Delta knightDelta(int offset) {
    // An offset is 8 * ranks + files, so 6 is one rank up and two files back. Any value not listed
    // falls to the default and is taken as -15, including the zeros that pad a short exception
    // list.
    switch (offset) {
        case -17: return {-2, -1};
        case -10: return {-1, -2};
        case 6: return {1, -2};
        case 15: return {2, -1};
        case 17: return {2, 1};
        case 10: return {1, 2};
        case -6: return {-1, 2};
        default: return {-2, 1};  // -15
    }
}

struct KnightException {
    int square;
    // How many entries of `offsets` are meant; the remainder are zeros and must not be read.
    int count;
    std::array<int, 8> offsets;
};

// The twelve squares whose knight targets stand in an order of their own.
inline constexpr std::array<KnightException, 12> knightExceptions = {{
    {17, 6, {15, 17, 10, -6, -15, -17}},  // b3
    {25, 6, {15, 17, 10, -6, -15, -17}},  // b4
    {33, 6, {15, 17, 10, -6, -15, -17}},  // b5
    {41, 6, {15, 17, 10, -6, -15, -17}},  // b6
    {49, 4, {10, -6, -15, -17}},          // b7
    {54, 4, {-15, -17, -10, 6}},          // g7
    {57, 3, {-17, -15, -6}},              // b8
    {58, 4, {-10, -17, -15, -6}},         // c8
    {59, 4, {-10, -17, -15, -6}},         // d8
    {60, 4, {-10, -17, -15, -6}},         // e8
    {61, 4, {-10, -17, -15, -6}},         // f8
    {62, 3, {-10, -17, -15}},             // g8
}};

constexpr std::array<SquareList, 64> makeKnightMoves() {
    constexpr std::array<int, 8> common = {-17, -10, 6, 15, 17, 10, -6, -15};
    std::array<SquareList, 64> t{};
    for (int s = 0; s < 64; ++s) {
        // An exception replaces the common order as a whole, so its list has to name each target
        // that is on the board: an offset left out is a knight move that is not generated. Offsets
        // that leave the board are merely dropped below, as six, four or more of them are for
        // common squares near the edge.
        std::array<int, 8> offsets = common;
        int count = 8;
        for (const KnightException& e : knightExceptions) {
            if (e.square == s) {
                offsets = e.offsets;
                count = e.count;
            }
        }
        SquareList list{};
        for (int i = 0; i < count; ++i) {
            Delta d = knightDelta(offsets[i]);
            int target = step(s, d.dr, d.dc);
            if (target >= 0) list.squares[list.count++] = static_cast<std::int8_t>(target);
        }
        t[s] = list;
    }
    return t;
}

// Walks from s until step answers -1, so the squares stand nearest first and a slider can stop at
// the first occupied one. A ray with no squares is not stored, which keeps the promise that a Ray
// is never empty.
constexpr void addRay(RaySet& set, int s, Delta d) {
    Ray ray{};
    for (int t = step(s, d.dr, d.dc); t >= 0; t = step(t, d.dr, d.dc)) {
        ray.squares[ray.length++] = static_cast<std::int8_t>(t);
    }
    if (ray.length > 0) set.rays[set.count++] = ray;
}

// Rook rays: the longer horizontal ray first; rank 1 H N, ranks 2-6 N H S, rank 7 H N S,
// rank 8 H S.
constexpr std::array<RaySet, 64> makeRookMoves() {
    constexpr Delta north{1, 0}, south{-1, 0}, east{0, 1}, west{0, -1};
    std::array<RaySet, 64> t{};
    for (int s = 0; s < 64; ++s) {
        RaySet set{};
        auto horizontal = [&] {
            // Files a to d have more room to the east, e to h to the west: from d there are 4
            // squares east and 3 west, from e the reverse. On the a-file and the h-file the second
            // ray is empty and addRay drops it.
            if (s % 8 <= 3) {
                addRay(set, s, east);
                addRay(set, s, west);
            } else {
                addRay(set, s, west);
                addRay(set, s, east);
            }
        };
        // The branches differ only in the order of the rays. A rook on d4 gets north, east, west,
        // south; on d1 it gets east, west, north.
        int r = s / 8;
        if (r == 0) {
            horizontal();
            addRay(set, s, north);
        } else if (r <= 5) {
            addRay(set, s, north);
            horizontal();
            addRay(set, s, south);
        } else if (r == 6) {
            horizontal();
            addRay(set, s, north);
            addRay(set, s, south);
        } else {
            horizontal();
            addRay(set, s, south);
        }
        t[s] = set;
    }
    return t;
}

// Bishop ray order per square, rank 8 first, files a to h.
inline constexpr std::array<std::string_view, 64> bishopOrder = {
    "SE", "SW SE", "SW SE", "SW SE",  // rank 8
    "SW SE", "SW SE", "SW SE", "SW",
    "NE SE", "NW NE SW SE", "NE NW SE SW", "NW NE SW SE",  // rank 7
    "NW NE SW SE", "NW NE SE SW", "NW NE SE SW", "NW SW",
    "NE SE", "NE NW SE SW", "NE NW SE SW", "NW NE SW SE",  // rank 6
    "NW NE SW SE", "NW NE SW SE", "NW NE SW SE", "NW SW",
    "NE SE", "NE SE NW SW", "NE SE NW SW", "NE NW SE SW",  // rank 5
    "NW NE SW SE", "NW NE SW SE", "NW NE SW SE", "NW SW",
    "NE SE", "NE SE NW SW", "NE NW SE SW", "NE NW SE SW",  // rank 4
    "NW NE SW SE", "NW NE SW SE", "NW SW NE SE", "NW SW",
    "NE SE", "NE NW SE SW", "NE NW SE SW", "NE NW SE SW",  // rank 3
    "NW NE SE SW", "NW NE SE SW", "NW NE SW SE", "NW SW",
    "NE SE", "NE NW SE SW", "NE NW SE SW", "NE NW SE SW",  // rank 2
    "NW NE SW SE", "NW NE SW SE", "NW NE SW SE", "NW SW",
    "NE", "NE NW", "NE NW", "NE NW",  // rank 1
    "NW NE", "NW NE", "NW NE", "NW"};

constexpr std::array<RaySet, 64> makeBishopMoves() {
    std::array<RaySet, 64> t{};
    for (int s = 0; s < 64; ++s) {
        // The strings start at rank 8 while squares start at a1, hence the mirroring: e4 (28)
        // reads entry 36, "NW NE SW SE".
        std::string_view order = bishopOrder[sq::mirrored(s)];
        RaySet set{};
        // Each direction is two letters and a space, so names start at 0, 3, 6 and 9; "NE SE" has
        // length 5 and gives two rounds. A direction missing from a string is a ray missing from
        // the table.
        for (std::size_t i = 0; i < order.size(); i += 3) {
            Delta d{order[i] == 'N' ? 1 : -1, order[i + 1] == 'E' ? 1 : -1};
            addRay(set, s, d);
        }
        t[s] = set;
    }
    return t;
}

inline constexpr std::array<SquareList, 64> kingMoves = makeKingMoves();
inline constexpr std::array<SquareList, 64> knightMoves = makeKnightMoves();
inline constexpr std::array<RaySet, 64> rookMoves = makeRookMoves();
inline constexpr std::array<RaySet, 64> bishopMoves = makeBishopMoves();

// A corner has 3 king moves, and d4, away from the edge, has all 8.
static_assert(kingMoves[0].count == 3 && kingMoves[27].count == 8);
// This guards the order too: the common order would put d7 (51) second, and only the exception for
// b8 puts c6 (42) there.
static_assert(knightMoves[57].squares[1] == 42);  // b8: a6, c6, d7
static_assert(rookMoves[0].count == 2 && bishopMoves[0].count == 1);
static_assert(zobristKeys.pieces[0] != 0);

}  // namespace tables
