// Test fixtures from board strings: "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -".
// Pieces are placed rank 8 to rank 1, file a to h, so the piece lists follow that order.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board/Position.h"

namespace boards {

inline int square(const std::string& name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

struct Setup {
    Position position;   // real orientation
    bool whiteToMove = true;
};

// Parses board, side, castling and en-passant fields; the two move counters may follow.
inline Setup parse(const std::string& text) {
    std::istringstream in(text);
    std::string board, side = "w", castles = "-", enPassant = "-";
    in >> board >> side >> castles >> enPassant;
    Setup setup;
    setup.whiteToMove = side == "w";
    int pawnToCapture = -1;
    if (enPassant != "-") {
        int target = square(enPassant);
        pawnToCapture = target > 31 ? target - 8 : target + 8;
    }
    Position& p = setup.position;
    p.setBoard(castles.find('K') != std::string::npos, castles.find('Q') != std::string::npos,
               castles.find('k') != std::string::npos, castles.find('q') != std::string::npos,
               pawnToCapture);
    int sq = 56;
    for (char c : board) {
        if (c == '/') {
            sq -= 16;
            continue;
        }
        if (c >= '1' && c <= '8') {
            sq += c - '0';
            continue;
        }
        const std::string letters = "PNBRQK";
        std::size_t type = letters.find(static_cast<char>(std::toupper(c)));
        if (type == std::string::npos) {
            ADD_FAILURE() << "bad board string: " << text;
            break;
        }
        auto code = static_cast<std::int8_t>(type + 1);
        p.setPiece(sq++, std::isupper(c) ? code : static_cast<std::int8_t>(-code));
    }
    return setup;
}

// The position as the search sees it: the side to move standing as White.
inline Position toMove(const std::string& text) {
    Setup setup = parse(text);
    if (!setup.whiteToMove) setup.position.invertPosition();
    return setup.position;
}

inline Position real(const std::string& text) { return parse(text).position; }

inline const std::string START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

}  // namespace boards
