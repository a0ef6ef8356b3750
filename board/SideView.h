// One colour's view of a Position for the evaluation rules, which are written once for White:
// for Black the squares are mirrored between rank 1 and rank 8 and the piece codes negated, so
// a rule that costs White its weight on d2 costs Black the same on d7.
#pragma once

#include <array>
#include <cstdint>

#include "board/Position.h"

struct SideView {
    const Position& p;
    int sign;  // +1 for White, -1 for Black

    static SideView white(const Position& p) { return {p, 1}; }
    static SideView black(const Position& p) { return {p, -1}; }

    // The real square of `square` as this side sees the board; applying it twice gives it back.
    int real(int square) const { return sign > 0 ? square : Position::opposite[square]; }
    // `piece` is named as White would name its own (WHITE_PAWN) or the enemy's (BLACK_PAWN).
    bool has(int square, int piece) const { return p.chessboard[real(square)] == sign * piece; }
    bool empty(int square) const { return p.chessboard[real(square)] == Position::EMPTY_SQUARE; }
    bool pawnOfEither(int square) const {
        int code = p.chessboard[real(square)];
        return code == Position::WHITE_PAWN || code == Position::BLACK_PAWN;
    }

    const std::array<int, Position::MAX_PIECES>& pieces() const {
        return sign > 0 ? p.whitePieces : p.blackPieces;
    }
    int numberOfPieces() const { return sign > 0 ? p.numberOfWhitePieces : p.numberOfBlackPieces; }
    // This side's king as it sees the board.
    int kingSquare() const { return real(sign > 0 ? p.whiteKingSquare : p.blackKingSquare); }
};
