// Square sets as 64-bit words (bit n is square n) and the constant masks that let the attack
// tests, the mobility count and the captures-only generation look only where a piece stands:
// knight and king targets, the eight rays of every square, the move tables' rays as sets, and
// the king's distance. Computed at compile time from the same geometry as the move tables.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "board/Tables.h"

namespace bitboards {

using Bits = std::uint64_t;

constexpr Bits bit(int square) { return Bits{1} << square; }

// The number of squares in `b`, added up in the word itself: the baseline instruction set has
// no population count, and the library's falls back to a function call.
constexpr int population(Bits b) {
    b = b - ((b >> 1) & 0x5555555555555555ull);
    b = (b & 0x3333333333333333ull) + ((b >> 2) & 0x3333333333333333ull);
    b = (b + (b >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return static_cast<int>((b * 0x0101010101010101ull) >> 56);
}

// Rank r of the word moves to rank 7 - r: the board seen from the other side.
constexpr Bits flipRanks(Bits b) {
    b = ((b >> 8) & 0x00ff00ff00ff00ffull) | ((b & 0x00ff00ff00ff00ffull) << 8);
    b = ((b >> 16) & 0x0000ffff0000ffffull) | ((b & 0x0000ffff0000ffffull) << 16);
    return (b >> 32) | (b << 32);
}

// The directions of the rays. The first four run towards higher squares, so the nearest
// square of a ray's set is its lowest bit; for the other four it is the highest.
enum Direction { NORTH, EAST, NORTH_EAST, NORTH_WEST, SOUTH, WEST, SOUTH_WEST, SOUTH_EAST };
constexpr int DIRECTIONS = 8;
constexpr bool diagonal(int d) { return d == NORTH_EAST || d == NORTH_WEST || d >= SOUTH_WEST; }

constexpr int nearest(Bits set, int direction) {
    return direction < SOUTH ? std::countr_zero(set) : 63 - std::countl_zero(set);
}

// The targets of every list of a step table as a square set.
constexpr std::array<Bits, 64> stepTargets(const std::array<tables::SquareList, 64>& lists) {
    std::array<Bits, 64> t{};
    for (int s = 0; s < 64; ++s) {
        for (int i = 0; i < lists[s].count; ++i) t[s] |= bit(lists[s].squares[i]);
    }
    return t;
}

inline constexpr std::array<Bits, 64> knightTargets = stepTargets(tables::knightMoves);
inline constexpr std::array<Bits, 64> kingTargets = stepTargets(tables::kingMoves);

struct Rays {
    std::array<Bits, DIRECTIONS> ray{};
    Bits all = 0;
};

constexpr std::array<Rays, 64> makeRays() {
    constexpr int deltas[DIRECTIONS][2] = {{1, 0},  {0, 1},  {1, 1},   {1, -1},
                                           {-1, 0}, {0, -1}, {-1, -1}, {-1, 1}};
    std::array<Rays, 64> t{};
    for (int s = 0; s < 64; ++s) {
        for (int d = 0; d < DIRECTIONS; ++d) {
            int r = s / 8 + deltas[d][0], c = s % 8 + deltas[d][1];
            for (; r >= 0 && r < 8 && c >= 0 && c < 8; r += deltas[d][0], c += deltas[d][1]) {
                t[s].ray[d] |= bit(r * 8 + c);
            }
            t[s].all |= t[s].ray[d];
        }
    }
    return t;
}

inline constexpr std::array<Rays, 64> rays = makeRays();

// Every ray of the move tables as a square set, and whether it runs towards higher squares.
struct TableRay {
    Bits squares = 0;
    std::int8_t length = 0;
    bool ascending = false;
};
struct RayMasks {
    int count = 0;
    std::array<TableRay, 4> rays{};
};
using TableRays = std::array<RayMasks, 64>;

constexpr TableRays tableRays(const std::array<tables::RaySet, 64>& sets) {
    TableRays t{};
    for (int s = 0; s < 64; ++s) {
        t[s].count = sets[s].count;
        for (int r = 0; r < sets[s].count; ++r) {
            const tables::Ray& ray = sets[s].rays[r];
            TableRay& mask = t[s].rays[r];
            for (int i = 0; i < ray.length; ++i) mask.squares |= bit(ray.squares[i]);
            mask.length = ray.length;
            mask.ascending = ray.squares[0] > s;
        }
    }
    return t;
}

// The king's distance between any two squares: along a ray, one more than the squares between.
constexpr std::array<std::array<std::int8_t, 64>, 64> makeDistances() {
    std::array<std::array<std::int8_t, 64>, 64> t{};
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) t[a][b] = static_cast<std::int8_t>(tables::kingDistance(a, b));
    }
    return t;
}
inline constexpr std::array<std::array<std::int8_t, 64>, 64> distances = makeDistances();
inline constexpr TableRays rookRays = tableRays(tables::rookMoves);
inline constexpr TableRays bishopRays = tableRays(tables::bishopMoves);

static_assert(flipRanks(bit(0)) == bit(56) && flipRanks(bit(29)) == bit(37));
static_assert(knightTargets[0] == (bit(10) | bit(17)) && kingTargets[63] == 0x40c0000000000000ull);
static_assert(nearest(rays[0].ray[NORTH], NORTH) == 8 && nearest(rays[63].ray[SOUTH], SOUTH) == 55);
static_assert(population(rays[27].all) == 27 && population(~Bits{0}) == 64);

}  // namespace bitboards
