// Making White's moves, turning the board over so the side to move stands as White again, both
// in one pass for the search, and move text. Every board change goes through setPiece, in the
// order that fixes the lists.
#include <cassert>
#include <cstring>
#include <utility>

#include "board/Bitboards.h"
#include "board/Position.h"

namespace {
// One side's move, written once for both: SIDE +1 makes White's move on the board as it
// stands, SIDE -1 makes the same move for Black on the board turned over (every square
// mirrored, every piece code negated), which is how the search plays a move into the child's
// position directly. Each board change goes through setPiece in the same order either way.
template <int SIDE>
struct Mover final {
    Position& p;

    // A square named as White names it, on the board this side moves on.
    static constexpr int sideSquare(int whiteSquare) {
        return SIDE > 0 ? whiteSquare : sq::mirrored(whiteSquare);
    }
    static constexpr std::int8_t own(std::int8_t whiteCode) {
        return static_cast<std::int8_t>(SIDE * whiteCode);
    }
    bool& ownShort() const { return SIDE > 0 ? p.whiteShortCastle : p.blackShortCastle; }
    bool& ownLong() const { return SIDE > 0 ? p.whiteLongCastle : p.blackLongCastle; }
    bool& enemyShort() const { return SIDE > 0 ? p.blackShortCastle : p.whiteShortCastle; }
    bool& enemyLong() const { return SIDE > 0 ? p.blackLongCastle : p.whiteLongCastle; }

    // Castling trusts the right, so a set-up that grants it without the rook gets a rook from
    // nowhere; a side whose piece list is full has no room for it and castles with the king
    // alone.
    void putCastlingRook(int square) const {
        const int ownPieces = SIDE > 0 ? p.numberOfWhitePieces : p.numberOfBlackPieces;
        if (p.chessboard[square] * SIDE > 0 || ownPieces < Position::MAX_PIECES) {
            p.setPiece(square, own(Position::WHITE_ROOK));
        }
    }

    // The enemy loses a castling right when its rook is taken at home.
    void takesOnRookSquare(int toSquare) const {
        if (p.chessboard[toSquare] == own(Position::BLACK_ROOK)) {
            if (toSquare == sideSquare(sq::H8)) enemyShort() = false;
            if (toSquare == sideSquare(sq::A8)) enemyLong() = false;
        }
    }

    bool castles(int toSquare, int kingTo, int rookFrom, int rookTo) const {
        if (toSquare != sideSquare(kingTo)) return false;
        p.setPiece(sideSquare(sq::E1), Position::EMPTY_SQUARE);
        p.setPiece(sideSquare(kingTo), own(Position::WHITE_KING));
        p.setPiece(sideSquare(rookFrom), Position::EMPTY_SQUARE);
        putCastlingRook(sideSquare(rookTo));
        return true;
    }

    // Pawn moves with effects of their own; false when it is a plain move or capture.
    bool pawnMove(int fromSquare, int toSquare, std::int8_t promotedPiece) const {
        if (SIDE > 0 ? toSquare >= sq::A8 : toSquare <= sq::H1) {
            takesOnRookSquare(toSquare);
            if (promotedPiece == Position::NO_PROMOTION) promotedPiece = Position::WHITE_QUEEN;
            p.setPiece(fromSquare, Position::EMPTY_SQUARE);
            p.setPiece(toSquare, own(promotedPiece));
            return true;
        }
        if (p.chessboard[toSquare] != Position::EMPTY_SQUARE) return false;
        const int delta = (toSquare - fromSquare) * SIDE;
        if (delta == 16) {
            p.setPiece(fromSquare, Position::EMPTY_SQUARE);
            p.setPiece(toSquare, own(Position::WHITE_PAWN));
            p.pawnToCapture = toSquare;
            return true;
        }
        if (delta == sq::PAWN_TAKES_WEST || delta == sq::PAWN_TAKES_EAST) {
            p.setPiece(fromSquare, Position::EMPTY_SQUARE);
            p.setPiece(toSquare - 8 * SIDE, Position::EMPTY_SQUARE);
            p.setPiece(toSquare, own(Position::WHITE_PAWN));
            return true;
        }
        return false;
    }

    void make(int fromSquare, int toSquare, std::int8_t promotedPiece) const {
        p.pawnToCapture = -1;
        const std::int8_t mover = p.chessboard[fromSquare];
        if (mover == own(Position::WHITE_KING) && fromSquare == sideSquare(sq::E1)) {
            ownShort() = false;
            ownLong() = false;
            if (castles(toSquare, sq::G1, sq::H1, sq::F1) ||
                castles(toSquare, sq::C1, sq::A1, sq::D1))
                return;
        } else if (mover == own(Position::WHITE_PAWN)) {
            if (pawnMove(fromSquare, toSquare, promotedPiece)) return;
        }
        if (mover == own(Position::WHITE_ROOK)) {
            if (fromSquare == sideSquare(sq::H1)) ownShort() = false;
            if (fromSquare == sideSquare(sq::A1)) ownLong() = false;
        }
        takesOnRookSquare(toSquare);
        p.setPiece(fromSquare, Position::EMPTY_SQUARE);
        p.setPiece(toSquare, mover);
    }
};
}  // namespace

void Position::makeMove(std::int16_t move, std::int8_t promotedPiece) {
    Mover<+1>{*this}.make(movecode::from(move), movecode::to(move), promotedPiece);
    assert(isConsistent());
}

// Every child of the search is built here; flattening keeps setPiece inlined into it whatever
// the link-time inliner makes of setPiece's other callers.
[[gnu::flatten]] void Position::copyMakeInverted(const Position& p, std::int16_t move) {
    copyInverted(p);
    Mover<-1>{*this}.make(sq::mirrored(movecode::from(move)), sq::mirrored(movecode::to(move)),
                          WHITE_QUEEN);
    assert(isConsistent());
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

// The valid entries mirrored; the stale ones past `count` stay as they are.
void mirrorList(std::array<int, Position::MAX_PIECES>& list, int count) {
    for (int i = 0; i < Position::MAX_PIECES; ++i) {
        list[i] = i < count ? sq::mirrored(list[i]) : list[i];
    }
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
    if (pawnToCapture != -1) pawnToCapture = sq::mirrored(pawnToCapture);
    std::swap(whiteMaterial, blackMaterial);
    assert(isConsistent());
}

void Position::copyInverted(const Position& p) {
    std::array<std::uint64_t, 8> rows;
    std::memcpy(rows.data(), p.chessboard.data(), sizeof rows);
    for (int r = 0; r < 8; ++r) {
        const std::uint64_t row = negateBytes(rows[7 - r]);
        std::memcpy(chessboard.data() + 8 * r, &row, sizeof row);
    }
    whiteSquares = bitboards::flipRanks(p.blackSquares);
    blackSquares = bitboards::flipRanks(p.whiteSquares);
    numberOfWhitePieces = p.numberOfBlackPieces;
    numberOfBlackPieces = p.numberOfWhitePieces;
    for (int i = 0; i < MAX_PIECES; ++i) whitePieces[i] = sq::mirrored(p.blackPieces[i]);
    for (int i = 0; i < MAX_PIECES; ++i) blackPieces[i] = sq::mirrored(p.whitePieces[i]);
    whiteShortCastle = p.blackShortCastle;
    whiteLongCastle = p.blackLongCastle;
    blackShortCastle = p.whiteShortCastle;
    blackLongCastle = p.whiteLongCastle;
    pawnToCapture = p.pawnToCapture != -1 ? sq::mirrored(p.pawnToCapture) : -1;
    whiteMaterial = p.blackMaterial;
    blackMaterial = p.whiteMaterial;
    assert(isConsistent());
}

std::string Position::moveToString(std::int16_t move, bool moveOfWhite) {
    switch (move) {
        case movecode::CHECKMATE:
            return "checkmate";
        case movecode::STALEMATE:
            return "stalemate";
        case movecode::TT_MOVE:
            return "TT";
        case movecode::NULL_MOVE:
            return "NM";
        case movecode::REP:
            return "REP";
        default:
            break;
    }
    int fromSquare = movecode::from(move);
    int toSquare = movecode::to(move);
    if (!moveOfWhite) {
        fromSquare = sq::mirrored(fromSquare);
        toSquare = sq::mirrored(toSquare);
    }
    std::string text(codesOfSquares[fromSquare]);
    text += codesOfSquares[toSquare];
    return text;
}
