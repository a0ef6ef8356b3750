// White's pseudo-legal moves, written into the caller's array in piece-list and table order,
// then cheaply ordered: captures and promotions (keyed moves) first, the most promising one at
// index 0, so that a capture of the black king, when there is one, always stands there. The
// search's captures-only nodes use a form that only counts the quiet moves.
#include <algorithm>
#include <bit>
#include <cassert>
#include <concepts>
#include <limits>

#include "board/Bitboards.h"
#include "board/MoveOrder.h"
#include "board/Position.h"

namespace {

using moveorder::entryOf;
using moveorder::keyOf;
using moveorder::MOVE_MASK;

constexpr int PROMOTION_KEY = 5;
constexpr int EN_PASSANT_KEY = 1;

using bitboards::Bits;

// A piece's targets in the two shapes the list forms read: the move table, walked in its order
// where moves are written, and the same squares as sets, which let moves be counted in bulk.
struct StepTargets {
    const std::array<tables::SquareList, 64>& lists;
    const std::array<Bits, 64>& sets;
};
struct SlideTargets {
    const std::array<tables::RaySet, 64>& rays;
    const bitboards::TableRays& sets;
};
constexpr StepTargets KNIGHT{tables::knightMoves, bitboards::knightTargets};
constexpr StepTargets KING{tables::kingMoves, bitboards::kingTargets};
constexpr SlideTargets ROOK{tables::rookMoves, bitboards::rookRays};
constexpr SlideTargets BISHOP{tables::bishopMoves, bitboards::bishopRays};

// The bound that a move list's size rests on, from the move tables: no piece on any square has
// more moves than the queen at its best on an empty board. The others stay below it by their
// make: a step list holds 8 squares, so a knight has at most 8 jumps and a king 8 steps and two
// castlings; a pawn has at most a push, a double step, two captures and two en-passant captures.
constexpr int raySquares(const tables::RaySet& rays) {
    int n = 0;
    for (int r = 0; r < rays.count; ++r) n += rays.rays[r].length;
    return n;
}
constexpr int mostQueenMoves() {
    int most = 0;
    for (int s = 0; s < 64; ++s) {
        const int moves = raySquares(tables::rookMoves[s]) + raySquares(tables::bishopMoves[s]);
        most = std::max(most, moves);
    }
    return most;
}
static_assert(mostQueenMoves() == Position::MOST_MOVES_OF_A_PIECE,
              "a queen's best square must give the most moves a piece can have");

// What one generation pass fills: a form takes each entry (quiet or keyed) and each kind of
// piece's moves, so that the counting form can skip what the writing one walks. Both leave the
// same count and the same keyed entries at the same indices.
template <typename List>
concept MoveListForm = requires(List& list, const Position& p, int from, int to, int key) {
    list.quiet(from, to);
    list.keyed(from, to, key);
    list.pawnMoves(p, from);
    list.stepMoves(p.chessboard, from, KNIGHT);
    list.slideMoves(p.chessboard, from, ROOK);
    { list.count() } -> std::same_as<int>;
    { list.numberKeyed() } -> std::same_as<int>;
};

// The plain walks below run for every piece of every generation; forcing them inline keeps the
// list's count in a register across the whole pass. Their order is the order of the moves.

template <MoveListForm List>
[[gnu::always_inline]] inline void addEntry(List& list, int from, int to, int key) {
    if (key != 0) {
        list.keyed(from, to, key);
    } else {
        list.quiet(from, to);
    }
}

// A white pawn on rank 8 (only a set-up can leave one there) has nowhere to go. A move onto
// rank 8 is keyed: by the piece it takes, and at least PROMOTION_KEY.
template <MoveListForm List>
[[gnu::always_inline]] inline void walkPawn(const Position& p, int from, List& list) {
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
    const int west = from + sq::PAWN_TAKES_WEST;
    const int east = from + sq::PAWN_TAKES_EAST;
    if (westOk && board[west] < 0) capture(west);
    if (eastOk && board[east] < 0) capture(east);
    if (westOk && from - 1 == p.pawnToCapture) list.keyed(from, west, EN_PASSANT_KEY);
    if (eastOk && from + 1 == p.pawnToCapture) list.keyed(from, east, EN_PASSANT_KEY);
}

// Knight jumps and king steps onto empty squares or black pieces.
template <MoveListForm List>
[[gnu::always_inline]] inline void walkSteps(const Board& board, int from,
                                             const tables::SquareList& targets, List& list) {
    for (int i = 0; i < targets.count; ++i) {
        const int to = targets.squares[i];
        if (board[to] <= 0) addEntry(list, from, to, -board[to]);
    }
}

// Each ray up to its first piece, which is taken when it is black.
template <MoveListForm List>
[[gnu::always_inline]] inline void walkSlides(const Board& board, int from,
                                              const tables::RaySet& rays, List& list) {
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
template <MoveListForm List>
[[gnu::always_inline]] inline void addCastling(const Position& p, List& list) {
    const Board& board = p.chessboard;
    if (p.whiteShortCastle && board[sq::F1] == Position::EMPTY_SQUARE &&
        board[sq::G1] == Position::EMPTY_SQUARE && !p.attackedSquareByBlack(sq::E1) &&
        !p.attackedSquareByBlack(sq::F1)) {
        list.quiet(sq::E1, sq::G1);
    }
    if (p.whiteLongCastle && board[sq::D1] == Position::EMPTY_SQUARE &&
        board[sq::C1] == Position::EMPTY_SQUARE && board[sq::B1] == Position::EMPTY_SQUARE &&
        !p.attackedSquareByBlack(sq::E1) && !p.attackedSquareByBlack(sq::D1)) {
        list.quiet(sq::E1, sq::C1);
    }
}

template <MoveListForm List>
[[gnu::always_inline]] inline void addPieceMoves(const Position& p, int from, List& list) {
    const Board& board = p.chessboard;
    // Pawns, half of most lists and mostly in a row, are told apart before the jump on types.
    if (board[from] == Position::WHITE_PAWN) {
        list.pawnMoves(p, from);
        return;
    }
    switch (board[from]) {
        case Position::WHITE_KNIGHT:
            list.stepMoves(board, from, KNIGHT);
            break;
        case Position::WHITE_BISHOP:
            list.slideMoves(board, from, BISHOP);
            break;
        case Position::WHITE_ROOK:
            list.slideMoves(board, from, ROOK);
            break;
        case Position::WHITE_QUEEN:
            list.slideMoves(board, from, ROOK);
            list.slideMoves(board, from, BISHOP);
            break;
        case Position::WHITE_KING:
            addCastling(p, list);
            list.stepMoves(board, from, KING);
            break;
        default:
            break;
    }
}

// The caller's array, filled from index 0 by the plain walks; MAX_GENERATED entries hold every
// move there can be. It also notes where each keyed entry went, so the partition can skip over
// runs of quiet moves.
class MoveList final {
public:
    explicit MoveList(std::int16_t* moves) : moves_(moves) {}

    [[gnu::always_inline]] void quiet(int from, int to) { put(entryOf(0, from, to), false); }
    [[gnu::always_inline]] void keyed(int from, int to, int key) {
        put(entryOf(key, from, to), true);
    }
    [[gnu::always_inline]] void pawnMoves(const Position& p, int from) { walkPawn(p, from, *this); }
    [[gnu::always_inline]] void stepMoves(const Board& board, int from, const StepTargets& t) {
        walkSteps(board, from, t.lists[from], *this);
    }
    [[gnu::always_inline]] void slideMoves(const Board& board, int from, const SlideTargets& t) {
        walkSlides(board, from, t.rays[from], *this);
    }
    int count() const { return count_; }
    int numberKeyed() const { return numberKeyed_; }
    // The indices of the keyed entries, ascending.
    const moveorder::Index* keyedIndices() const { return keyedAt_; }

private:
    [[gnu::always_inline]] void put(int entry, bool isKeyed) {
        assert(count_ < Position::MAX_GENERATED);
        if (isKeyed) keyedAt_[numberKeyed_++] = static_cast<moveorder::Index>(count_);
        moves_[count_++] = static_cast<std::int16_t>(entry);
    }

    std::int16_t* moves_;
    int count_ = 0;
    int numberKeyed_ = 0;
    moveorder::Index keyedAt_[Position::MAX_GENERATED];
};
static_assert(MoveListForm<MoveList>);
static_assert(Position::MAX_GENERATED - 1 <= std::numeric_limits<moveorder::Index>::max(),
              "every index of a list must fit a keyed entry's index");

// The squares a white pawn on each square takes on, with the column guards of the generator.
constexpr std::array<Bits, 64> makePawnCaptures() {
    std::array<Bits, 64> t{};
    for (int s = 0; s < 56; ++s) {
        if (s % 8 > 0) t[s] |= bitboards::bit(s + sq::PAWN_TAKES_WEST);
        if (s % 8 < 7) t[s] |= bitboards::bit(s + sq::PAWN_TAKES_EAST);
    }
    return t;
}
constexpr std::array<Bits, 64> pawnCaptures = makePawnCaptures();

// What a full generation would write, without writing it: the number of moves and, with its
// index, every keyed entry. Quiet moves only count, in bulk through the occupancy where no
// black piece is in reach; elsewhere the plain walks run.
class KeyedList final {
public:
    KeyedList(Bits white, Bits black, int pawnToCapture)
        : white_(white), black_(black), occupied_(white | black) {
        // Pawns on rank 7 promote, on rank 8 (after a set-up) they have no move; pawns beside
        // the en-passant pawn may take it.
        specialPawns_ = 0xffff000000000000ull;
        if (pawnToCapture > 0) specialPawns_ |= bitboards::bit(pawnToCapture - 1);
        if (pawnToCapture >= 0 && pawnToCapture < 63) {
            specialPawns_ |= bitboards::bit(pawnToCapture + 1);
        }
    }

    [[gnu::always_inline]] void quiet(int, int) { ++count_; }
    [[gnu::always_inline]] void keyed(int from, int to, int key) {
        assert(count_ < Position::MAX_GENERATED);
        at_[numberKeyed_] = static_cast<moveorder::Index>(count_);
        entries_[numberKeyed_++] = static_cast<std::int16_t>(entryOf(key, from, to));
        ++count_;
    }

    // A pawn below rank 7 with nothing to take, en passant included, has only its pushes to
    // count (the square ahead of it is on the board).
    [[gnu::always_inline]] void pawnMoves(const Position& p, int from) {
        if (((pawnCaptures[from] & black_) | (specialPawns_ & bitboards::bit(from))) != 0) {
            walkPawn(p, from, *this);
            return;
        }
        const Bits ahead = occupied_ >> (from + 8);
        if ((ahead & 1) != 0) return;
        ++count_;
        if (from <= 15 && (ahead & 0x100) == 0) ++count_;
    }

    // With no black piece among the targets, the moves are the targets free of white pieces.
    [[gnu::always_inline]] void stepMoves(const Board& board, int from, const StepTargets& t) {
        const Bits reach = t.sets[from];
        if ((reach & black_) == 0) {
            count_ += bitboards::population(reach & ~white_);
            return;
        }
        walkSteps(board, from, t.lists[from], *this);
    }

    // Each ray's empty squares counted in one step up to its first piece, found through the
    // occupancy.
    [[gnu::always_inline]] void slideMoves(const Board& board, int from, const SlideTargets& t) {
        const bitboards::RayMasks& masks = t.sets[from];
        for (int r = 0; r < masks.count; ++r) {
            const bitboards::TableRay& ray = masks.rays[r];
            const Bits blockers = ray.squares & occupied_;
            if (blockers == 0) {
                count_ += ray.length;
                continue;
            }
            const int first =
                ray.ascending ? std::countr_zero(blockers) : 63 - std::countl_zero(blockers);
            count_ += bitboards::distances[from][first] - 1;
            if (board[first] < 0) keyed(from, first, -board[first]);
        }
    }

    int count() const { return count_; }
    int numberKeyed() const { return numberKeyed_; }
    // The keyed entries in generation order, and the index each would have in the full list.
    const std::int16_t* entries() const { return entries_; }
    const moveorder::Index* keyedIndices() const { return at_; }

private:
    Bits white_;
    Bits black_;
    Bits occupied_;
    Bits specialPawns_;  // pawns that need the full rules
    int count_ = 0;
    int numberKeyed_ = 0;
    moveorder::Index at_[Position::MAX_GENERATED];
    std::int16_t entries_[Position::MAX_GENERATED];
};
static_assert(MoveListForm<KeyedList>);

// Highest key first; on equal keys the cheaper mover, then the lower index.
void bestToFront(const Board& board, std::int16_t* moves, int n) {
    const auto moverType = [&board](std::int16_t entry) { return board[movecode::from(entry)]; };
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
int order(const Board& board, std::int16_t* moves, int n, const moveorder::Index* keyedAt,
          int numberKeyed) {
    moveorder::partition(moves, n, keyedAt, numberKeyed);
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

// The keyed entries are ordered as a full generation would have ordered them, from their
// indices in its list.
int Position::generateKeyedMoves(std::int16_t* moves) const {
    KeyedList list(whiteSquares, blackSquares, pawnToCapture);
    for (int i = 0; i < numberOfWhitePieces; ++i) addPieceMoves(*this, whitePieces[i], list);
    const int n = list.count();
    const int m = list.numberKeyed();
    if (m == 0) return 0;
    moveorder::partitionKeyed(moves, n, list.entries(), list.keyedIndices(), m);
    if (m > 1) return bestFirst(chessboard, moves, m);
    moves[0] = static_cast<std::int16_t>(moves[0] & MOVE_MASK);  // alone, it is the best
    return 1;
}
