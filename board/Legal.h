// Move texts and legality for whoever is handed a move or is about to play one: the move code of
// a coordinate text, read from either side of the board, its promotion letter, and the
// generator's moves that do not leave the mover's king attacked. Positions are taken as they
// are stored, the mover standing as White.
#pragma once

#include <cstdint>
#include <string_view>

#include "board/Position.h"

namespace legal {

// The move code of "e2e4" (a fifth letter is not part of the code); `mirrored` reads the rows
// from Black's side, for a board that has been turned over. 0 for a text that names no squares.
std::int16_t moveOf(std::string_view text, bool mirrored);

// The piece that the fifth letter n, b, r or q names, as White's; NO_PROMOTION (a queen) for
// any other text.
std::int8_t promotionOf(std::string_view text);

// One of the generator's moves that does not leave the mover's king attacked.
bool isLegal(const Position& p, std::int16_t move);

// A pawn's move onto the last rank.
bool promotes(const Position& p, std::int16_t move);

// The legal moves in the generator's order; `moves` holds at least MAX_GENERATED entries.
int legalMoves(const Position& p, std::int16_t* moves);

// Some move of the first `n` of a generated list keeps the mover's king safe: what tells a
// stalemate from a node whose moves were all searched and all lost.
bool anyLegal(const Position& p, const std::int16_t* moves, int n);

}  // namespace legal
