// The names every layer shares for squares and move codes: square indices (a1 = 0, h1 = 7,
// h8 = 63), square names, the board's type, the two fields of a move code, and the markers that
// stand in a principal variation where a move code would. One definition here; nobody writes
// them out.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace sq {

// clang-format off
enum : int {
    A1, B1, C1, D1, E1, F1, G1, H1,
    A2, B2, C2, D2, E2, F2, G2, H2,
    A3, B3, C3, D3, E3, F3, G3, H3,
    A4, B4, C4, D4, E4, F4, G4, H4,
    A5, B5, C5, D5, E5, F5, G5, H5,
    A6, B6, C6, D6, E6, F6, G6, H6,
    A7, B7, C7, D7, E7, F7, G7, H7,
    A8, B8, C8, D8, E8, F8, G8, H8,
};
// clang-format on

// "e4" as 28; -1 for a text that names no square.
constexpr int fromName(std::string_view name) {
    if (name.size() != 2 || name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8') {
        return -1;
    }
    return (name[0] - 'a') + 8 * (name[1] - '1');
}

namespace detail {
// The squares' names, two letters each in index order: file letter, then rank digit.
inline constexpr std::array<char, 128> NAME_LETTERS = [] {
    std::array<char, 128> letters{};
    for (int s = 0; s < 64; ++s) {
        letters[2 * s] = static_cast<char>('a' + s % 8);
        letters[2 * s + 1] = static_cast<char>('1' + s / 8);
    }
    return letters;
}();
}  // namespace detail

// 28 as "e4"; the text lives as long as the program.
constexpr std::string_view name(int square) {
    return {detail::NAME_LETTERS.data() + 2 * square, 2};
}

// The same square seen from the other side of the board: a1 and a8 change places.
constexpr int mirrored(int square) { return square ^ 56; }

// A White pawn's capturing steps, towards the a-file and towards the h-file.
inline constexpr int PAWN_TAKES_WEST = 7;
inline constexpr int PAWN_TAKES_EAST = 9;

static_assert(fromName("a1") == A1 && fromName("e4") == E4 && fromName("h8") == H8);
static_assert(name(A1) == "a1" && name(E4) == "e4" && name(H8) == "h8");
static_assert([] {
    for (int s = A1; s <= H8; ++s) {
        if (fromName(name(s)) != s) return false;
    }
    return true;
}());
static_assert(fromName("e9") == -1 && fromName("i1") == -1 && fromName("e") == -1);
static_assert(mirrored(E1) == E8 && mirrored(mirrored(C3)) == C3);
static_assert(E4 + PAWN_TAKES_WEST == D5 && E4 + PAWN_TAKES_EAST == F5);

}  // namespace sq

// The board: a piece code for each square, in the order above.
using Board = std::array<std::int8_t, 64>;

// A move code is from-square × 64 + to-square in its low 12 bits; above 0 a move, 0 no move,
// below 0 a marker.
namespace movecode {

constexpr int from(int move) { return (move >> 6) & 63; }
constexpr int to(int move) { return move & 63; }
constexpr std::int16_t of(int fromSquare, int toSquare) {
    return static_cast<std::int16_t>(fromSquare * 64 + toSquare);
}

// Markers: they end a principal variation and are printed by name.
inline constexpr std::int16_t CHECKMATE = -1;
inline constexpr std::int16_t STALEMATE = -2;
inline constexpr std::int16_t TT_MOVE = -3;
inline constexpr std::int16_t NULL_MOVE = -4;
inline constexpr std::int16_t REP = -5;

static_assert(of(sq::E2, sq::E4) == 796 && from(796) == sq::E2 && to(796) == sq::E4);

}  // namespace movecode
