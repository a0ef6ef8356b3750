// Legality is the generator's pseudo-legal list filtered by the king-attack test after the
// move; the search's stalemate test asks the same question through anyLegal.
#include "board/Legal.h"

#include <algorithm>
#include <array>

namespace {
bool keepsKingSafe(const Position& p, std::int16_t move) {
    Position after = p;
    after.makeMove(move, Position::WHITE_QUEEN);
    return !after.attackedWhiteKing();
}
}  // namespace

namespace legal {

std::int16_t moveOf(std::string_view text, bool mirrored) {
    if (text.size() < 4) return 0;
    int from = sq::fromName(text.substr(0, 2));
    int to = sq::fromName(text.substr(2, 2));
    if (from < 0 || to < 0) return 0;
    if (mirrored) {
        from = sq::mirrored(from);
        to = sq::mirrored(to);
    }
    return movecode::of(from, to);
}

std::int8_t promotionOf(std::string_view text) {
    if (text.size() != 5) return Position::NO_PROMOTION;
    switch (text[4]) {
        case 'n':
            return Position::WHITE_KNIGHT;
        case 'b':
            return Position::WHITE_BISHOP;
        case 'r':
            return Position::WHITE_ROOK;
        case 'q':
            return Position::WHITE_QUEEN;
        default:
            return Position::NO_PROMOTION;
    }
}

// The promotion piece cannot matter: whatever stands on the arrival square shields the king
// alike.
bool isLegal(const Position& p, std::int16_t move) {
    if (move <= 0) return false;
    std::array<std::int16_t, Position::MAX_GENERATED> moves;
    const int n = p.generateMoves(moves.data(), false);
    if (std::find(moves.begin(), moves.begin() + n, move) == moves.begin() + n) return false;
    return keepsKingSafe(p, move);
}

bool promotes(const Position& p, std::int16_t move) {
    return p.getPiece(movecode::from(move)) == Position::WHITE_PAWN && movecode::to(move) >= sq::A8;
}

int legalMoves(const Position& p, std::int16_t* moves) {
    const int n = p.generateMoves(moves, false);
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        if (keepsKingSafe(p, moves[i])) moves[kept++] = moves[i];
    }
    return kept;
}

bool anyLegal(const Position& p, const std::int16_t* moves, int n) {
    return std::any_of(moves, moves + n,
                       [&p](std::int16_t move) { return keepsKingSafe(p, move); });
}

}  // namespace legal
