// Checks shared by the board tests: the piece-list and material invariants that setPiece keeps,
// the game state compared field by field (list order included), and readable views of both.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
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

// Each occupied square is listed once, in its own colour's list; material matches the board.
inline void expectConsistent(const Position& p) {
    int whiteMaterial = 0, blackMaterial = 0;
    for (int s = 0; s < 64; ++s) {
        const int piece = p.chessboard[s];
        const auto inWhite =
            std::count(p.whitePieces.begin(), p.whitePieces.begin() + p.numberOfWhitePieces, s);
        const auto inBlack =
            std::count(p.blackPieces.begin(), p.blackPieces.begin() + p.numberOfBlackPieces, s);
        EXPECT_EQ(inWhite, piece > 0 ? 1 : 0) << "square " << s;
        EXPECT_EQ(inBlack, piece < 0 ? 1 : 0) << "square " << s;
        if (piece > 0) whiteMaterial += Position::pieceValue[piece];
        if (piece < 0) blackMaterial += Position::pieceValue[-piece];
    }
    EXPECT_EQ(p.whiteMaterial, whiteMaterial);
    EXPECT_EQ(p.blackMaterial, blackMaterial);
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
