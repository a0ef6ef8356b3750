// Read-only queries of a Position: whether a square is attacked by one colour, whether the
// white king stands attacked, the mobility of each side's knights, bishops, rooks and queens,
// and whether a white piece is attacked by a cheaper black one. All walk the precomputed move
// tables or masks, allocate nothing and stop at the first attacker they find.
#include <bit>

#include "board/Bitboards.h"
#include "board/Position.h"

namespace {

// The piece code of the first occupied square of the ray, or EMPTY_SQUARE when it has none.
std::int8_t firstPiece(const Board& board, const tables::Ray& ray) {
    for (int i = 0; i < ray.length; ++i) {
        const std::int8_t piece = board[ray.squares[i]];
        if (piece != Position::EMPTY_SQUARE) return piece;
    }
    return Position::EMPTY_SQUARE;
}

// True when a ray of `rays` has `slider` or `queen` as its first piece.
bool sliderOnRays(const Board& board, const tables::RaySet& rays, std::int8_t slider,
                  std::int8_t queen) {
    for (int r = 0; r < rays.count; ++r) {
        const std::int8_t piece = firstPiece(board, rays.rays[r]);
        if (piece == slider || piece == queen) return true;
    }
    return false;
}

// Empty squares before each ray's first piece, plus one per ray whose first piece belongs to
// `enemy`; the rays' squares and the distances come from tables.
int rayMobility(int square, const bitboards::RayMasks& masks, bitboards::Bits occupied,
                bitboards::Bits enemy) {
    int count = 0;
    for (int r = 0; r < masks.count; ++r) {
        const bitboards::TableRay& ray = masks.rays[r];
        const bitboards::Bits blockers = ray.squares & occupied;
        if (blockers == 0) {
            count += ray.length;
            continue;
        }
        const int first =
            ray.ascending ? std::countr_zero(blockers) : 63 - std::countl_zero(blockers);
        count += bitboards::distances[square][first] - 1 + static_cast<int>((enemy >> first) & 1);
    }
    return count;
}

// The moves of the knight, bishop, rook or queen on `square` of the side whose squares are
// `own` (the other side's `enemy`).
int pieceMobility(const Board& board, int square, int sign, bitboards::Bits own,
                  bitboards::Bits enemy) {
    const bitboards::Bits occupied = own | enemy;
    switch (board[square] * sign) {
        case Position::WHITE_KNIGHT:
            return bitboards::population(bitboards::knightTargets[square] & ~own);
        case Position::WHITE_BISHOP:
            return rayMobility(square, bitboards::bishopRays[square], occupied, enemy);
        case Position::WHITE_ROOK:
            return rayMobility(square, bitboards::rookRays[square], occupied, enemy);
        case Position::WHITE_QUEEN:
            return rayMobility(square, bitboards::rookRays[square], occupied, enemy) +
                   rayMobility(square, bitboards::bishopRays[square], occupied, enemy);
        default:
            return 0;
    }
}

// A white piece of a higher type attacked by the black piece on `s`. A black pawn on rank 1
// attacks nothing: both of its capture squares would lie below the board.
bool attacksHigherWhite(const Board& board, int s) {
    switch (board[s]) {
        case Position::BLACK_PAWN:
            if (Position::row[s] == 0) return false;
            return (Position::column[s] > 0 && board[s - 9] > Position::WHITE_PAWN) ||
                   (Position::column[s] <= 6 && board[s - 7] > Position::WHITE_PAWN);
        case Position::BLACK_KNIGHT: {
            const tables::SquareList& jumps = Position::knightMoves[s];
            for (int i = 0; i < jumps.count; ++i) {
                const std::int8_t target = board[jumps.squares[i]];
                if (target >= Position::WHITE_BISHOP && target <= Position::WHITE_QUEEN) {
                    return true;
                }
            }
            return false;
        }
        case Position::BLACK_BISHOP:
            return sliderOnRays(board, Position::bishopMoves[s], Position::WHITE_ROOK,
                                Position::WHITE_QUEEN);
        case Position::BLACK_ROOK:
            return sliderOnRays(board, Position::rookMoves[s], Position::WHITE_QUEEN,
                                Position::WHITE_QUEEN);
        default:
            return false;
    }
}

}  // namespace

// Attack test for the colour `sign` (+1 White, -1 Black). The pawn squares are the two
// diagonal neighbours one rank behind the square as the attacker advances; the row guard keeps
// them on the board and the column guards keep them on the neighbouring files. The other
// pieces are looked for only on squares the attacker occupies, and a ray is followed to its
// first occupied square at once.
template <int SIGN>
bool Position::attackedBy(int square) const {
    constexpr int sign = SIGN;
    using namespace bitboards;
    const Board& board = chessboard;
    const auto own = [](std::int8_t whiteCode) {
        return static_cast<std::int8_t>(sign * whiteCode);
    };
    const bool pawnRowOk = sign > 0 ? row[square] >= 2 : row[square] <= 5;
    if (pawnRowOk) {
        const int behind = square - 8 * sign;
        const std::int8_t pawn = own(WHITE_PAWN);
        if (column[square] > 0 && board[behind - 1] == pawn) return true;
        if (column[square] <= 6 && board[behind + 1] == pawn) return true;
    }
    const Bits attackers = sign > 0 ? whiteSquares : blackSquares;
    const std::int8_t knight = own(WHITE_KNIGHT);
    for (Bits b = knightTargets[square] & attackers; b != 0; b &= b - 1) {
        if (board[std::countr_zero(b)] == knight) return true;
    }
    const std::int8_t king = own(WHITE_KING);
    for (Bits b = kingTargets[square] & attackers; b != 0; b &= b - 1) {
        if (board[std::countr_zero(b)] == king) return true;
    }
    const Rays& lines = rays[square];
    if ((lines.all & attackers) == 0) return false;
    const Bits occupied = whiteSquares | blackSquares;
    const std::int8_t queen = own(WHITE_QUEEN);
    const std::int8_t bishop = own(WHITE_BISHOP), rook = own(WHITE_ROOK);
    for (int d = 0; d < DIRECTIONS; ++d) {
        if ((lines.ray[d] & attackers) == 0) continue;
        const std::int8_t piece = board[nearest(lines.ray[d] & occupied, d)];
        if (piece == queen || piece == (diagonal(d) ? bishop : rook)) return true;
    }
    return false;
}

bool Position::attackedSquareByBlack(int square) const { return attackedBy<-1>(square); }

bool Position::attackedSquareByWhite(int square) const { return attackedBy<+1>(square); }

// Finds the king through the list (whiteKingSquare may be stale). A board without a white
// king, possible only after a set-up, has no king to attack: false.
bool Position::attackedWhiteKing() const {
    for (int i = 0; i < numberOfWhitePieces; ++i) {
        const int square = whitePieces[i];
        if (chessboard[square] == WHITE_KING) return attackedSquareByBlack(square);
    }
    return false;
}

int Position::countWhiteMoves() const {
    int count = 0;
    for (int i = 0; i < numberOfWhitePieces; ++i) {
        count += pieceMobility(chessboard, whitePieces[i], +1, whiteSquares, blackSquares);
    }
    return count;
}

int Position::countBlackMoves() const {
    int count = 0;
    for (int i = 0; i < numberOfBlackPieces; ++i) {
        count += pieceMobility(chessboard, blackPieces[i], -1, blackSquares, whiteSquares);
    }
    return count;
}

bool Position::isHangingAnything() const {
    for (int i = 0; i < numberOfBlackPieces; ++i) {
        if (attacksHigherWhite(chessboard, blackPieces[i])) return true;
    }
    return false;
}
