// Checks shared by the board tests: the game state compared field by field (list order
// included), and readable views of the lists and the castling rights.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Position.h"

namespace checks {

inline std::vector<int> whiteList(const Position& p) {
    return {p.whitePieces.begin(), p.whitePieces.begin() + p.numberOfWhitePieces};
}

inline std::vector<int> blackList(const Position& p) {
    return {p.blackPieces.begin(), p.blackPieces.begin() + p.numberOfBlackPieces};
}

inline std::vector<int> range(int first, int last) {
    std::vector<int> out;
    for (int s = first; s <= last; ++s) out.push_back(s);
    return out;
}

// The castling flags in the set-up string's form, "-" for none.
inline std::string castles(const Position& p) {
    std::string out;
    if (p.whiteShortCastle) out += 'K';
    if (p.whiteLongCastle) out += 'Q';
    if (p.blackShortCastle) out += 'k';
    if (p.blackLongCastle) out += 'q';
    return out.empty() ? "-" : out;
}

inline void expectSameGameState(const Position& a, const Position& b) {
    EXPECT_EQ(a.chessboard, b.chessboard);
    EXPECT_EQ(whiteList(a), whiteList(b));
    EXPECT_EQ(blackList(a), blackList(b));
    EXPECT_EQ(castles(a), castles(b));
    EXPECT_EQ(a.pawnToCapture, b.pawnToCapture);
    EXPECT_EQ(a.whiteMaterial, b.whiteMaterial);
    EXPECT_EQ(a.blackMaterial, b.blackMaterial);
}

}  // namespace checks
