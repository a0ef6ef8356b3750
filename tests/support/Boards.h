// Test fixtures from set-up text: "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -".
// Pieces are placed rank 8 to rank 1, file a to h, so the piece lists follow that order. The
// text is read only: rights and the en-passant pawn stay as written, and a board without a king
// is a fixture like any other.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "board/Position.h"
#include "board/SetupText.h"
#include "board/Squares.h"

namespace boards {

inline int square(std::string_view name) { return sq::fromName(name); }

inline SetupText parse(const std::string& text) {
    SetupText setup = SetupText::read(text);
    if (!setup.problem.empty())
        ADD_FAILURE() << "bad set-up text: " << text << ": " << setup.problem;
    return setup;
}

// The position as the search sees it: the side to move standing as White.
inline Position toMove(const std::string& text) {
    SetupText setup = parse(text);
    if (!setup.whiteToMove) setup.position.invertPosition();
    return setup.position;
}

inline Position real(const std::string& text) { return parse(text).position; }

inline const std::string START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

}  // namespace boards
