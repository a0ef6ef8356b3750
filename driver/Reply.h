// The move that a thinking turn answers with. A search mode can end with no move (0, or a
// marker) while a legal move exists, and a search can hand back a move that is not legal here
// (a table entry stored under the same code, a child cut before its king capture is seen); the
// answer must be legal all the same whenever the side has a legal move.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "board/Position.h"

namespace reply {

// The first legal move among `candidates` (move codes, 0 or markers, best first); failing
// them the move of `search`, run only then, when it is legal; failing that the generator's
// first legal move. A side without a legal move gets CHECKMATE or STALEMATE as it is in check
// or not, and `search` is not run. `p` stands with the mover as White.
std::int16_t choose(const Position& p, std::initializer_list<int> candidates,
                    const std::function<int()>& search);

}  // namespace reply
