// Making White's moves, turning the board over so the side to move stands as White again,
// and move text. Every board change goes through setPiece, in the order that fixes the lists.
#include <cstring>
#include <utility>

#include "board/Bitboards.h"
#include "board/Position.h"

namespace {
constexpr int A1 = 0, C1 = 2, D1 = 3, E1 = 4, F1 = 5, G1 = 6, H1 = 7, A8 = 56, H8 = 63;

// Castling trusts the right, so a set-up that grants it without the rook gets a rook from
// nowhere; a side that already has 16 pieces has no room for it and castles with the king alone.
void putCastlingRook(Position& p, int square) {
    if (p.chessboard[square] > 0 || p.numberOfWhitePieces < 16) {
        p.setPiece(square, Position::WHITE_ROOK);
    }
}
}  // namespace

void Position::makeMove(std::int16_t move, std::int8_t promotedPiece) {
    const int fromSquare = (move >> 6) & 63;
    const int toSquare = move & 63;
    pawnToCapture = -1;
    const std::int8_t mover = chessboard[fromSquare];

    if (mover == WHITE_KING && fromSquare == E1) {
        whiteShortCastle = false;
        whiteLongCastle = false;
        if (toSquare == G1) {
            setPiece(E1, EMPTY_SQUARE);
            setPiece(G1, WHITE_KING);
            setPiece(H1, EMPTY_SQUARE);
            putCastlingRook(*this, F1);
            return;
        }
        if (toSquare == C1) {
            setPiece(E1, EMPTY_SQUARE);
            setPiece(C1, WHITE_KING);
            setPiece(A1, EMPTY_SQUARE);
            putCastlingRook(*this, D1);
            return;
        }
    } else if (mover == WHITE_PAWN) {
        if (toSquare > 55) {
            if (chessboard[toSquare] == BLACK_ROOK) {
                if (toSquare == H8) blackShortCastle = false;
                if (toSquare == A8) blackLongCastle = false;
            }
            if (promotedPiece == NO_PROMOTION) promotedPiece = WHITE_QUEEN;
            setPiece(fromSquare, EMPTY_SQUARE);
            setPiece(toSquare, promotedPiece);
            return;
        }
        if (chessboard[toSquare] == EMPTY_SQUARE) {
            const int delta = toSquare - fromSquare;
            if (delta == 16) {
                setPiece(fromSquare, EMPTY_SQUARE);
                setPiece(toSquare, WHITE_PAWN);
                pawnToCapture = toSquare;
                return;
            }
            if (delta == 7 || delta == 9) {
                setPiece(fromSquare, EMPTY_SQUARE);
                setPiece(toSquare - 8, EMPTY_SQUARE);
                setPiece(toSquare, WHITE_PAWN);
                return;
            }
        }
    }

    if (mover == WHITE_ROOK) {
        if (fromSquare == H1) whiteShortCastle = false;
        if (fromSquare == A1) whiteLongCastle = false;
    }
    if (chessboard[toSquare] == BLACK_ROOK) {
        if (toSquare == H8) blackShortCastle = false;
        if (toSquare == A8) blackLongCastle = false;
    }
    setPiece(fromSquare, EMPTY_SQUARE);
    setPiece(toSquare, mover);
}

namespace {
// Each byte of `row` negated, eight squares at once: per byte ~x + 1, with the carry kept
// inside the byte.
std::uint64_t negateBytes(std::uint64_t row) {
    constexpr std::uint64_t LOW7 = 0x7f7f7f7f7f7f7f7full;
    constexpr std::uint64_t ONES = 0x0101010101010101ull;
    const std::uint64_t flipped = ~row;
    return ((flipped & LOW7) + ONES) ^ (flipped & ~LOW7);
}

// The valid entries mirrored (square XOR 56); the stale ones past `count` stay as they are.
void mirrorList(std::array<int, 16>& list, int count) {
    for (int i = 0; i < 16; ++i) list[i] ^= i < count ? 56 : 0;
}
}  // namespace

void Position::invertPosition() {
    std::array<std::uint64_t, 8> rows;
    std::memcpy(rows.data(), chessboard.data(), sizeof rows);
    for (int r = 0; r < 4; ++r) {
        const std::uint64_t low = rows[r];
        rows[r] = negateBytes(rows[7 - r]);
        rows[7 - r] = negateBytes(low);
    }
    std::memcpy(chessboard.data(), rows.data(), sizeof rows);
    const std::uint64_t whiteBefore = whiteSquares;
    whiteSquares = bitboards::flipRanks(blackSquares);
    blackSquares = bitboards::flipRanks(whiteBefore);
    std::swap(whitePieces, blackPieces);
    std::swap(numberOfWhitePieces, numberOfBlackPieces);
    mirrorList(whitePieces, numberOfWhitePieces);
    mirrorList(blackPieces, numberOfBlackPieces);
    std::swap(whiteShortCastle, blackShortCastle);
    std::swap(whiteLongCastle, blackLongCastle);
    if (pawnToCapture != -1) pawnToCapture ^= 56;
    std::swap(whiteMaterial, blackMaterial);
}

std::string Position::moveToString(std::int16_t move, bool moveOfWhite) {
    switch (move) {
        case -1: return "checkmate";
        case -2: return "stalemate";
        case -3: return "TT";
        case -4: return "NM";
        case -5: return "REP";
        default: break;
    }
    int fromSquare = (move >> 6) & 63;
    int toSquare = move & 63;
    if (!moveOfWhite) {
        fromSquare = opposite[fromSquare];
        toSquare = opposite[toSquare];
    }
    std::string text(codesOfSquares[fromSquare]);
    text += codesOfSquares[toSquare];
    return text;
}
