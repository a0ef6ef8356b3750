// The entries of a move list while it is built, and the partition walk that brings the keyed
// ones (captures and promotions) to the front, beside the form of it that the captures-only
// generation uses, which must leave the same order. The move generator (PositionMovegen.cpp)
// is their one user.
#pragma once

#include <cstdint>

#include "board/Squares.h"

namespace moveorder {

// While the list is built each entry carries an ordering key above the move code (bit 15 is
// always clear, so entries stay positive):
//   bits 12..14 key (0 quiet, 1..6 captured type, 1 en passant, at least 5 onto rank 8)
//   bits  6..11 from-square
//   bits  0..5  to-square
constexpr int KEY_SHIFT = 12;
constexpr int MOVE_MASK = (1 << KEY_SHIFT) - 1;
static_assert((6 << KEY_SHIFT | MOVE_MASK) <= 0x7fff, "a keyed entry must stay positive");

constexpr int entryOf(int key, int from, int to) {
    return key << KEY_SHIFT | movecode::of(from, to);
}
constexpr int keyOf(std::int16_t entry) { return entry >> KEY_SHIFT; }

// Where a keyed entry stands in its list; a list holds up to Position::MAX_GENERATED entries.
using Index = std::uint16_t;

// Keyed entries to a prefix. This exact walk fixes the order inside both groups: j steps down
// over quiet entries, and a keyed one at j changes places with the entry at i. Entries between
// i and j are still where generation put them, so with their keyed indices known (`keyedAt`,
// ascending; null to step over every entry) j jumps straight to the next keyed one and the walk
// ends when none is left.
inline void partition(std::int16_t* moves, int n, const Index* keyedAt, int numberKeyed) {
    int i = 0;
    int j = n - 1;
    int next = numberKeyed - 1;
    while (j > i) {
        if (keyOf(moves[j]) != 0) {
            const std::int16_t t = moves[i];
            moves[i] = moves[j];
            moves[j] = t;
            ++i;
        } else if (keyedAt == nullptr) {
            --j;
        } else {
            while (next >= 0 && keyedAt[next] >= j) --next;
            if (next < 0 || keyedAt[next] <= i) return;
            j = keyedAt[next];
        }
    }
}

// The keyed prefix that partition leaves, from the keyed entries and the index each has in the
// full list of `n`, for the captures-only generation, which writes no quiet move. Entries of
// `moves` past the keyed prefix are left unspecified. A few keyed entries are placed directly,
// wherever the quiet ones stand: one stays; two come out reversed; three as the last, then the
// other two reversed, or in their own order when the first keyed entry is the first of all.
// More go through the walk itself, which reads only them and the entries it swaps with (those
// before the keyed count, and the last), set to quiet placeholders first. This must change with
// the walk above: MoveOrder.KeyedPrefixEqualsTheWalk (tests/board/MovegenTest.cpp) compares
// the two over every placement of the keyed entries in short lists.
inline void partitionKeyed(std::int16_t* moves, int n, const std::int16_t* entries,
                           const Index* keyedAt, int numberKeyed) {
    const int m = numberKeyed;
    if (m <= 3) {
        const bool firstAtFront = m == 3 && keyedAt[0] == 0;
        moves[0] = entries[m - 1];
        if (m >= 2) moves[1] = entries[firstAtFront ? 0 : m - 2];
        if (m == 3) moves[2] = entries[firstAtFront ? 1 : 0];
        return;
    }
    for (int i = 0; i < m; ++i) moves[i] = 0;
    moves[n - 1] = 0;
    for (int k = 0; k < m; ++k) moves[keyedAt[k]] = entries[k];
    partition(moves, n, keyedAt, m);
}

}  // namespace moveorder
