// White's pseudo-legal moves, written into the caller's array in piece-list and table order,
// then cheaply ordered: captures and promotions (keyed moves) first, the most promising one at
// index 0, so that a capture of the black king, when there is one, always stands there.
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
constexpr std::int16_t SHORT_CASTLING = E1 * 64 + G1;
constexpr std::int16_t LONG_CASTLING = E1 * 64 + C1;
static_assert((6 << KEY_SHIFT | MOVE_MASK) <= 0x7fff);

int keyOf(std::int16_t entry) { return entry >> KEY_SHIFT; }

using Board = std::array<std::int8_t, 64>;

// The caller's array, filled from index 0 and never past its MAX_GENERATED entries.
class MoveList final {
public:
    explicit MoveList(std::int16_t* moves) : moves_(moves) {}

    void add(int from, int to, int key) {
        const auto entry = static_cast<std::int16_t>(key << KEY_SHIFT | from * 64 | to);
        if (count_ < Position::MAX_GENERATED) {
            moves_[count_++] = entry;
        } else {
            keepIfBetter(entry);
        }
    }
    int count() const { return count_; }

private:
    // A full list (more moves than any real position has) keeps the highest keys: the entry
    // with the lowest key, the last of them, gives way to a better one, so a king capture
    // is never lost.
    void keepIfBetter(std::int16_t entry) {
        int lowest = count_ - 1;
        for (int i = count_ - 2; i >= 0; --i) {
            if (keyOf(moves_[i]) < keyOf(moves_[lowest])) lowest = i;
        }
        if (keyOf(moves_[lowest]) < keyOf(entry)) moves_[lowest] = entry;
    }

    std::int16_t* moves_;
    int count_ = 0;
};

// A white pawn's key for reaching `to`, occupied by `target` (EMPTY_SQUARE for a push).
int pawnKey(int to, std::int8_t target) {
    const int captured = -target;
    if (Position::row[to] == 7) return captured > PROMOTION_KEY ? captured : PROMOTION_KEY;
    return captured;
}

// A white pawn on rank 8 (only a set-up can leave one there) has nowhere to go.
void addPawnMoves(const Position& p, int from, MoveList& list) {
    const Board& board = p.chessboard;
    if (Position::row[from] == 7) return;
    const bool pushFree = board[from + 8] == Position::EMPTY_SQUARE;
    if (pushFree) list.add(from, from + 8, pawnKey(from + 8, Position::EMPTY_SQUARE));
    if (from <= 15 && pushFree && board[from + 16] == Position::EMPTY_SQUARE) {
        list.add(from, from + 16, 0);
    }
    const bool westOk = Position::column[from] > 0;
    const bool eastOk = Position::column[from] <= 6;
    if (westOk && board[from + 7] < 0) list.add(from, from + 7, pawnKey(from + 7, board[from + 7]));
    if (eastOk && board[from + 9] < 0) list.add(from, from + 9, pawnKey(from + 9, board[from + 9]));
    if (westOk && from - 1 == p.pawnToCapture) list.add(from, from + 7, EN_PASSANT_KEY);
    if (eastOk && from + 1 == p.pawnToCapture) list.add(from, from + 9, EN_PASSANT_KEY);
}

// Knight jumps and king steps onto empty squares or black pieces.
void addSteps(const Board& board, int from, const tables::SquareList& targets, MoveList& list) {
    for (int i = 0; i < targets.count; ++i) {
        const int to = targets.squares[i];
        if (board[to] <= 0) list.add(from, to, -board[to]);
    }
}

// Each ray up to its first piece, which is taken when it is black.
void addSlides(const Board& board, int from, const tables::RaySet& rays, MoveList& list) {
    for (int r = 0; r < rays.count; ++r) {
        const tables::Ray& ray = rays.rays[r];
        for (int i = 0; i < ray.length; ++i) {
            const int to = ray.squares[i];
            if (board[to] > 0) break;
            list.add(from, to, -board[to]);
            if (board[to] < 0) break;
        }
    }
}

// Castling trusts the rights; the king's own square and the square it passes are tested for
// attack (only once the squares between are empty), its destination is left to the search.
void addCastling(const Position& p, MoveList& list) {
    const Board& board = p.chessboard;
    if (p.whiteShortCastle && board[F1] == Position::EMPTY_SQUARE &&
        board[G1] == Position::EMPTY_SQUARE && !p.attackedSquareByBlack(E1) &&
        !p.attackedSquareByBlack(F1)) {
        list.add(E1, G1, 0);
    }
    if (p.whiteLongCastle && board[D1] == Position::EMPTY_SQUARE &&
        board[C1] == Position::EMPTY_SQUARE && board[B1] == Position::EMPTY_SQUARE &&
        !p.attackedSquareByBlack(E1) && !p.attackedSquareByBlack(D1)) {
        list.add(E1, C1, 0);
    }
}

void addPieceMoves(const Position& p, int from, MoveList& list) {
    const Board& board = p.chessboard;
    switch (board[from]) {
        case Position::WHITE_PAWN:
            addPawnMoves(p, from, list);
            break;
        case Position::WHITE_KNIGHT:
            addSteps(board, from, Position::knightMoves[from], list);
            break;
        case Position::WHITE_BISHOP:
            addSlides(board, from, Position::bishopMoves[from], list);
            break;
        case Position::WHITE_ROOK:
            addSlides(board, from, Position::rookMoves[from], list);
            break;
        case Position::WHITE_QUEEN:
            addSlides(board, from, Position::rookMoves[from], list);
            addSlides(board, from, Position::bishopMoves[from], list);
            break;
        case Position::WHITE_KING:
            addCastling(p, list);
            addSteps(board, from, Position::kingMoves[from], list);
            break;
        default:
            break;
    }
}

// Keyed moves to a prefix. This exact walk fixes the order inside both groups.
void partition(std::int16_t* moves, int n) {
    int i = 0;
    int j = n - 1;
    while (j > i) {
        if (keyOf(moves[j]) == 0) {
            --j;
        } else {
            const std::int16_t t = moves[i];
            moves[i] = moves[j];
            moves[j] = t;
            ++i;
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

}  // namespace

int Position::generateMoves(std::int16_t* moves, bool forced) const {
    MoveList list(moves);
    for (int i = 0; i < numberOfWhitePieces; ++i) addPieceMoves(*this, whitePieces[i], list);
    const int n = list.count();
    partition(moves, n);
    if (n > 1) bestToFront(chessboard, moves, n);
    int keyed = 0;
    while (keyed < n && keyOf(moves[keyed]) != 0) {
        moves[keyed] = static_cast<std::int16_t>(moves[keyed] & MOVE_MASK);
        ++keyed;
    }
    return forced ? keyed : n;
}
