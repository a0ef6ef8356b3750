// White's pseudo-legal moves, written into the caller's array in piece-list and table order,
// then cheaply ordered: captures and promotions (keyed moves) first, the most promising one at
// index 0, so that a capture of the black king, when there is one, always stands there. The
// search's captures-only nodes use a form that only counts the quiet moves.
#include <bit>

#include "board/Bitboards.h"
#include "board/Position.h"

namespace {

// While the list is built each entry carries an ordering key above the move code (bit 15 is
// always clear, so entries stay positive):
//   bits 12..14 key (0 quiet, 1..6 captured type, 1 en passant, at least 5 onto rank 8)
//   bits  6..11 from-square
//   bits  0..5  to-square
constexpr int KEY_SHIFT = 12;
constexpr int MOVE_MASK = (1 << KEY_SHIFT) - 1;
constexpr int PROMOTION_KEY = 5;
constexpr int EN_PASSANT_KEY = 1;
constexpr int E1 = 4, F1 = 5, G1 = 6, D1 = 3, C1 = 2, B1 = 1;
static_assert((6 << KEY_SHIFT | MOVE_MASK) <= 0x7fff);

int keyOf(std::int16_t entry) { return entry >> KEY_SHIFT; }

using Board = std::array<std::int8_t, 64>;

// The helpers below run for every piece of every generation; forcing them inline keeps the
// list's count in a register across the whole pass.
#if defined(__GNUC__)
#define TAVRIN_INLINE inline __attribute__((always_inline))
#else
#define TAVRIN_INLINE inline
#endif

// The caller's array, filled from index 0 and never past its MAX_GENERATED entries. It also
// notes where each keyed entry went, so the partition can skip over runs of quiet moves.
class MoveList final {
public:
    explicit MoveList(std::int16_t* moves) : moves_(moves) {}

    TAVRIN_INLINE void quiet(int from, int to) { put(from * 64 | to, false); }
    TAVRIN_INLINE void keyed(int from, int to, int key) {
        put(key << KEY_SHIFT | from * 64 | to, true);
    }
    TAVRIN_INLINE void add(int from, int to, int key) {
        if (key != 0) {
            keyed(from, to, key);
        } else {
            quiet(from, to);
        }
    }
    int count() const { return count_; }
    // The indices of the keyed entries, ascending; null once a full list has replaced entries.
    const std::uint8_t* keyedIndices() const { return overflowed_ ? nullptr : keyedAt_; }
    int numberKeyed() const { return numberKeyed_; }

private:
    TAVRIN_INLINE void put(int entry, bool isKeyed) {
        if (count_ < Position::MAX_GENERATED) {
            if (isKeyed) keyedAt_[numberKeyed_++] = static_cast<std::uint8_t>(count_);
            moves_[count_++] = static_cast<std::int16_t>(entry);
        } else {
            overflowed_ = true;
            keepIfBetter(moves_, count_, static_cast<std::int16_t>(entry));
        }
    }

    // A full list (more moves than any real position has) keeps the highest keys: the entry
    // with the lowest key, the last of them, gives way to a better one, so a king capture
    // is never lost. (A function of its own, so the list never leaves registers.)
    static void keepIfBetter(std::int16_t* moves, int count, std::int16_t entry) {
        int lowest = count - 1;
        for (int i = count - 2; i >= 0; --i) {
            if (keyOf(moves[i]) < keyOf(moves[lowest])) lowest = i;
        }
        if (keyOf(moves[lowest]) < keyOf(entry)) moves[lowest] = entry;
    }

    std::int16_t* moves_;
    int count_ = 0;
    int numberKeyed_ = 0;
    bool overflowed_ = false;
    std::uint8_t keyedAt_[Position::MAX_GENERATED];
};
static_assert(Position::MAX_GENERATED <= 256);

// A white pawn on rank 8 (only a set-up can leave one there) has nowhere to go. A move onto
// rank 8 is keyed: by the piece it takes, and at least PROMOTION_KEY.
template <typename List>
TAVRIN_INLINE void addPawnMoves(const Position& p, int from, List& list) {
    const Board& board = p.chessboard;
    if (Position::row[from] == 7) return;
    const bool promotes = Position::row[from] == 6;
    const auto capture = [&](int to) {
        const int captured = -board[to];
        list.keyed(from, to, promotes && captured < PROMOTION_KEY ? PROMOTION_KEY : captured);
    };
    const bool pushFree = board[from + 8] == Position::EMPTY_SQUARE;
    if (pushFree) {
        if (promotes) {
            list.keyed(from, from + 8, PROMOTION_KEY);
        } else {
            list.quiet(from, from + 8);
        }
    }
    if (from <= 15 && pushFree && board[from + 16] == Position::EMPTY_SQUARE) {
        list.quiet(from, from + 16);
    }
    const bool westOk = Position::column[from] > 0;
    const bool eastOk = Position::column[from] <= 6;
    if (westOk && board[from + 7] < 0) capture(from + 7);
    if (eastOk && board[from + 9] < 0) capture(from + 9);
    if (westOk && from - 1 == p.pawnToCapture) list.keyed(from, from + 7, EN_PASSANT_KEY);
    if (eastOk && from + 1 == p.pawnToCapture) list.keyed(from, from + 9, EN_PASSANT_KEY);
}

// Knight jumps and king steps onto empty squares or black pieces.
template <typename List>
TAVRIN_INLINE void addSteps(const Board& board, int from, const tables::SquareList& targets,
                            bitboards::Bits, List& list) {
    for (int i = 0; i < targets.count; ++i) {
        const int to = targets.squares[i];
        if (board[to] <= 0) list.add(from, to, -board[to]);
    }
}

// Each ray up to its first piece, which is taken when it is black.
TAVRIN_INLINE void addSlides(const Board& board, int from, const tables::RaySet& rays,
                             const bitboards::RayMasks&, MoveList& list) {
    for (int r = 0; r < rays.count; ++r) {
        const tables::Ray& ray = rays.rays[r];
        for (int i = 0; i < ray.length; ++i) {
            const int to = ray.squares[i];
            const int piece = board[to];
            if (piece == Position::EMPTY_SQUARE) {
                list.quiet(from, to);
                continue;
            }
            if (piece < 0) list.keyed(from, to, -piece);
            break;
        }
    }
}

// Castling trusts the rights; the king's own square and the square it passes are tested for
// attack (only once the squares between are empty), its destination is left to the search.
template <typename List>
TAVRIN_INLINE void addCastling(const Position& p, List& list) {
    const Board& board = p.chessboard;
    if (p.whiteShortCastle && board[F1] == Position::EMPTY_SQUARE &&
        board[G1] == Position::EMPTY_SQUARE && !p.attackedSquareByBlack(E1) &&
        !p.attackedSquareByBlack(F1)) {
        list.quiet(E1, G1);
    }
    if (p.whiteLongCastle && board[D1] == Position::EMPTY_SQUARE &&
        board[C1] == Position::EMPTY_SQUARE && board[B1] == Position::EMPTY_SQUARE &&
        !p.attackedSquareByBlack(E1) && !p.attackedSquareByBlack(D1)) {
        list.quiet(E1, C1);
    }
}

// What a full generation would write, without writing it: the number of moves and, with its
// index, every keyed entry. Quiet moves only count.
class KeyedList final {
public:
    KeyedList(bitboards::Bits white, bitboards::Bits black, int pawnToCapture)
        : white(white), black(black), occupied(white | black) {
        // Pawns on rank 7 promote, on rank 8 (after a set-up) they have no move; pawns beside
        // the en-passant pawn may take it.
        specialPawns = 0xffff000000000000ull;
        if (pawnToCapture > 0) specialPawns |= bitboards::bit(pawnToCapture - 1);
        if (pawnToCapture >= 0 && pawnToCapture < 63) {
            specialPawns |= bitboards::bit(pawnToCapture + 1);
        }
    }

    TAVRIN_INLINE void quiet(int, int) { ++count; }
    TAVRIN_INLINE void keyed(int from, int to, int key) {
        if (count < Position::MAX_GENERATED) {
            at[numberKeyed] = static_cast<std::uint8_t>(count);
            entries[numberKeyed++] = static_cast<std::int16_t>(key << KEY_SHIFT | from * 64 | to);
        }
        ++count;
    }
    TAVRIN_INLINE void add(int from, int to, int key) {
        if (key != 0) {
            keyed(from, to, key);
        } else {
            ++count;
        }
    }

    bitboards::Bits white;
    bitboards::Bits black;
    bitboards::Bits occupied;
    bitboards::Bits specialPawns;  // pawns that need the full rules
    int count = 0;
    int numberKeyed = 0;
    std::uint8_t at[Position::MAX_GENERATED];
    std::int16_t entries[Position::MAX_GENERATED];
};

// The squares a white pawn on each square takes on, with the column guards of the generator.
constexpr std::array<bitboards::Bits, 64> makePawnCaptures() {
    std::array<bitboards::Bits, 64> t{};
    for (int s = 0; s < 56; ++s) {
        if (s % 8 > 0) t[s] |= bitboards::bit(s + 7);
        if (s % 8 < 7) t[s] |= bitboards::bit(s + 9);
    }
    return t;
}
constexpr std::array<bitboards::Bits, 64> pawnCaptures = makePawnCaptures();

// The counting form of addPawnMoves: a pawn below rank 7 with nothing to take, en passant
// included, has only its pushes to count (the square ahead of it is on the board).
TAVRIN_INLINE void addPawnMoves(const Position& p, int from, KeyedList& list) {
    if (((pawnCaptures[from] & list.black) | (list.specialPawns & bitboards::bit(from))) != 0) {
        addPawnMoves<KeyedList>(p, from, list);
        return;
    }
    const bitboards::Bits ahead = list.occupied >> (from + 8);
    if ((ahead & 1) != 0) return;
    ++list.count;
    if (from <= 15 && (ahead & 0x100) == 0) ++list.count;
}

// The targets of every list of a step table as a square set.
constexpr std::array<bitboards::Bits, 64> stepMasks(
    const std::array<tables::SquareList, 64>& lists) {
    std::array<bitboards::Bits, 64> t{};
    for (int s = 0; s < 64; ++s) {
        for (int i = 0; i < lists[s].count; ++i) t[s] |= bitboards::bit(lists[s].squares[i]);
    }
    return t;
}
constexpr std::array<bitboards::Bits, 64> knightMasks = stepMasks(tables::knightMoves);
constexpr std::array<bitboards::Bits, 64> kingMasks = stepMasks(tables::kingMoves);

// The counting form of addSteps: with no black piece among the targets, the moves are the
// targets free of white pieces, counted at once.
TAVRIN_INLINE void addSteps(const Board& board, int from, const tables::SquareList& targets,
                            bitboards::Bits reach, KeyedList& list) {
    if ((reach & list.black) == 0) {
        list.count += bitboards::population(reach & ~list.white);
        return;
    }
    for (int i = 0; i < targets.count; ++i) {
        const int to = targets.squares[i];
        if (board[to] <= 0) list.add(from, to, -board[to]);
    }
}

// The counting form of addSlides: each ray's empty squares counted in one step up to its
// first piece, found through the occupancy.
TAVRIN_INLINE void addSlides(const Board& board, int from, const tables::RaySet&,
                             const bitboards::RayMasks& masks, KeyedList& list) {
    for (int r = 0; r < masks.count; ++r) {
        const bitboards::TableRay& ray = masks.rays[r];
        const bitboards::Bits blockers = ray.squares & list.occupied;
        if (blockers == 0) {
            list.count += ray.length;
            continue;
        }
        const int first =
            ray.ascending ? std::countr_zero(blockers) : 63 - std::countl_zero(blockers);
        list.count += bitboards::distances[from][first] - 1;
        if (board[first] < 0) list.keyed(from, first, -board[first]);
    }
}

template <typename List>
TAVRIN_INLINE void addPieceMoves(const Position& p, int from, List& list) {
    const Board& board = p.chessboard;
    // Pawns, half of most lists and mostly in a row, are told apart before the jump on types.
    if (board[from] == Position::WHITE_PAWN) {
        addPawnMoves(p, from, list);
        return;
    }
    switch (board[from]) {
        case Position::WHITE_KNIGHT:
            addSteps(board, from, Position::knightMoves[from], knightMasks[from], list);
            break;
        case Position::WHITE_BISHOP:
            addSlides(board, from, Position::bishopMoves[from], bitboards::bishopRays[from], list);
            break;
        case Position::WHITE_ROOK:
            addSlides(board, from, Position::rookMoves[from], bitboards::rookRays[from], list);
            break;
        case Position::WHITE_QUEEN:
            addSlides(board, from, Position::rookMoves[from], bitboards::rookRays[from], list);
            addSlides(board, from, Position::bishopMoves[from], bitboards::bishopRays[from], list);
            break;
        case Position::WHITE_KING:
            addCastling(p, list);
            addSteps(board, from, Position::kingMoves[from], kingMasks[from], list);
            break;
        default:
            break;
    }
}

// Keyed moves to a prefix. This exact walk fixes the order inside both groups: j steps down
// over quiet entries, and a keyed one at j changes places with the entry at i. Entries between
// i and j are still where generation put them, so with their keyed indices known (`keyedAt`,
// ascending) j jumps straight to the next keyed one and the walk ends when none is left.
void partition(std::int16_t* moves, int n, const std::uint8_t* keyedAt, int numberKeyed) {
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

// Highest key first; on equal keys the cheaper mover, then the lower index.
void bestToFront(const Board& board, std::int16_t* moves, int n) {
    const auto moverType = [&board](std::int16_t entry) { return board[(entry >> 6) & 63]; };
    int b = 0;
    for (int k = 1; k < n && keyOf(moves[k]) != 0; ++k) {
        if (keyOf(moves[k]) > keyOf(moves[b]) ||
            (keyOf(moves[k]) == keyOf(moves[b]) && moverType(moves[k]) < moverType(moves[b]))) {
            b = k;
        }
    }
    if (b > 0) {
        const std::int16_t t = moves[0];
        moves[0] = moves[b];
        moves[b] = t;
    }
}

// After the partition: the best keyed move to index 0, keys stripped; returns the keyed count.
int bestFirst(const Board& board, std::int16_t* moves, int n) {
    if (n > 1) bestToFront(board, moves, n);
    int keyed = 0;
    while (keyed < n && keyOf(moves[keyed]) != 0) {
        moves[keyed] = static_cast<std::int16_t>(moves[keyed] & MOVE_MASK);
        ++keyed;
    }
    return keyed;
}

// Keyed prefix, the best keyed move at index 0, keys stripped; returns the keyed count.
int order(const Board& board, std::int16_t* moves, int n, const std::uint8_t* keyedAt,
          int numberKeyed) {
    partition(moves, n, keyedAt, numberKeyed);
    return bestFirst(board, moves, n);
}

}  // namespace

int Position::generateMoves(std::int16_t* moves, bool forced) const {
    MoveList list(moves);
    for (int i = 0; i < numberOfWhitePieces; ++i) addPieceMoves(*this, whitePieces[i], list);
    const int n = list.count();
    const int keyed = order(chessboard, moves, n, list.keyedIndices(), list.numberKeyed());
    return forced ? keyed : n;
}

// The keyed entries are put where a full generation would have put them; the partition and
// the best-first exchange then read only those and the entries they swap with (index 0 to
// the keyed count, and the last), which are set to quiet placeholders first.
int Position::generateKeyedMoves(std::int16_t* moves) const {
    KeyedList list(whiteSquares, blackSquares, pawnToCapture);
    for (int i = 0; i < numberOfWhitePieces; ++i) addPieceMoves(*this, whitePieces[i], list);
    const int n = list.count;
    if (n > MAX_GENERATED) return generateMoves(moves, true);
    const int m = list.numberKeyed;
    if (m == 0) return 0;
    if (m == 1) {  // the partition brings it to the front, and it is the best
        moves[0] = static_cast<std::int16_t>(list.entries[0] & MOVE_MASK);
        return 1;
    }
    if (m <= 3) {
        // What the partition makes of two or three keyed entries, wherever the quiet ones
        // stand: two come out reversed; three as the last, then the other two reversed, or
        // in their own order when the first keyed move is the first move of all.
        const bool firstAtFront = m == 3 && list.at[0] == 0;
        moves[0] = list.entries[m - 1];
        moves[1] = list.entries[firstAtFront ? 0 : m - 2];
        if (m == 3) moves[2] = list.entries[firstAtFront ? 1 : 0];
        return bestFirst(chessboard, moves, m);
    }
    for (int i = 0; i <= m && i < n; ++i) moves[i] = 0;
    moves[n - 1] = 0;
    for (int k = 0; k < m; ++k) moves[list.at[k]] = list.entries[k];
    return order(chessboard, moves, n, list.at, m);
}
