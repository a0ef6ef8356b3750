// Bookkeeping of Position: the start position, set-up, placing and removing pieces (which keeps
// the piece lists and material sums), and copying. The order of setPiece calls fixes the order
// of the piece lists, and with it the order in which moves are generated.
#include "board/Position.h"

Pawns Position::pawns(Position::MAX_HASH_SIZE);

namespace {
// Drops `square` from a list: the last valid entry fills its slot.
void removeFromList(std::array<int, 16>& list, int& count, int square) {
    for (int i = 0; i < count; ++i) {
        if (list[i] == square) {
            list[i] = list[count - 1];
            --count;
            return;
        }
    }
}
}  // namespace

void Position::setPiece(int square, std::int8_t piece) {
    const std::int8_t old = chessboard[square];
    placeBits(square, piece);
    if (piece == EMPTY_SQUARE) {
        if (old > 0) {
            whiteMaterial -= pieceValue[old];
            chessboard[square] = EMPTY_SQUARE;
            removeFromList(whitePieces, numberOfWhitePieces, square);
        } else if (old < 0) {
            blackMaterial -= pieceValue[-old];
            chessboard[square] = EMPTY_SQUARE;
            removeFromList(blackPieces, numberOfBlackPieces, square);
        }
        return;
    }
    if (piece > 0) {
        if (old == EMPTY_SQUARE) {
            whiteMaterial += pieceValue[piece];
            whitePieces[numberOfWhitePieces++] = square;
        } else if (old < 0) {
            blackMaterial -= pieceValue[-old];
            whiteMaterial += pieceValue[piece];
            whitePieces[numberOfWhitePieces++] = square;
            removeFromList(blackPieces, numberOfBlackPieces, square);
        } else {
            whiteMaterial += pieceValue[piece] - pieceValue[old];
        }
    } else {
        if (old == EMPTY_SQUARE) {
            blackMaterial += pieceValue[-piece];
            blackPieces[numberOfBlackPieces++] = square;
        } else if (old > 0) {
            whiteMaterial -= pieceValue[old];
            blackMaterial += pieceValue[-piece];
            blackPieces[numberOfBlackPieces++] = square;
            removeFromList(whitePieces, numberOfWhitePieces, square);
        } else {
            blackMaterial += pieceValue[-piece] - pieceValue[-old];
        }
    }
    chessboard[square] = piece;
}

void Position::initPosition() {
    setBoard(true, true, true, true, -1);
    constexpr std::int8_t backRank[8] = {WHITE_ROOK, WHITE_KNIGHT, WHITE_BISHOP, WHITE_QUEEN,
                                         WHITE_KING, WHITE_BISHOP, WHITE_KNIGHT, WHITE_ROOK};
    for (int file = 0; file < 8; ++file) setPiece(file, backRank[file]);
    for (int file = 0; file < 8; ++file) setPiece(8 + file, WHITE_PAWN);
    for (int file = 0; file < 8; ++file) {
        setPiece(56 + file, static_cast<std::int8_t>(-backRank[file]));
    }
    for (int file = 0; file < 8; ++file) setPiece(48 + file, BLACK_PAWN);
}

void Position::setBoard(bool whiteShort, bool whiteLong, bool blackShort, bool blackLong,
                        int enPassant) {
    chessboard.fill(EMPTY_SQUARE);
    whiteSquares = 0;
    blackSquares = 0;
    numberOfWhitePieces = 0;
    numberOfBlackPieces = 0;
    whiteMaterial = 0;
    blackMaterial = 0;
    whiteShortCastle = whiteShort;
    whiteLongCastle = whiteLong;
    blackShortCastle = blackShort;
    blackLongCastle = blackLong;
    pawnToCapture = enPassant;
}

namespace {
// The first `count` entries of `from`; the stale entries of `to` past it stay as they are. A
// select over all sixteen lets the compiler copy whole vectors instead of looping on the count.
void copyList(std::array<int, 16>& to, const std::array<int, 16>& from, int count) {
    for (int i = 0; i < 16; ++i) to[i] = i < count ? from[i] : to[i];
}
}  // namespace

void Position::copyPosition(const Position& p) {
    chessboard = p.chessboard;
    whiteSquares = p.whiteSquares;
    blackSquares = p.blackSquares;
    numberOfWhitePieces = p.numberOfWhitePieces;
    copyList(whitePieces, p.whitePieces, numberOfWhitePieces);
    numberOfBlackPieces = p.numberOfBlackPieces;
    copyList(blackPieces, p.blackPieces, numberOfBlackPieces);
    whiteShortCastle = p.whiteShortCastle;
    whiteLongCastle = p.whiteLongCastle;
    blackShortCastle = p.blackShortCastle;
    blackLongCastle = p.blackLongCastle;
    pawnToCapture = p.pawnToCapture;
    whiteMaterial = p.whiteMaterial;
    blackMaterial = p.blackMaterial;
}

Position Position::duplicatePosition() const {
    Position copy;
    copy.copyPosition(*this);
    return copy;
}
