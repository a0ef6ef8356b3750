// Move texts read from either side of the board, and the legality test: the generator's moves
// that leave the mover's king unattacked, with pins, checks, castling and en passant, for a
// side that stands as White and for one whose board has been turned over.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "board/Legal.h"
#include "board/Position.h"
#include "tests/support/Boards.h"

namespace {

struct TextCase {
    std::string text;
    bool mirrored;
    std::int16_t move;
    std::int8_t promotion;
};

TEST(LegalMoveText, MoveCodeAndPromotionPiece) {
    using movecode::of;
    const std::vector<TextCase> cases = {
        {"e2e4", false, of(sq::E2, sq::E4), Position::NO_PROMOTION},
        {"e7e5", true, of(sq::E2, sq::E4), Position::NO_PROMOTION},
        {"g8f6", true, of(sq::G1, sq::F3), Position::NO_PROMOTION},
        {"a8h1", false, of(sq::A8, sq::H1), Position::NO_PROMOTION},
        {"a8h1", true, of(sq::A1, sq::H8), Position::NO_PROMOTION},
        {"e7e8n", false, of(sq::E7, sq::E8), Position::WHITE_KNIGHT},
        {"b2a1b", true, of(sq::B7, sq::A8), Position::WHITE_BISHOP},
        {"h7h8r", false, of(sq::H7, sq::H8), Position::WHITE_ROOK},
        {"h7h8q", false, of(sq::H7, sq::H8), Position::WHITE_QUEEN},
        // No square: no move.
        {"e9e4", false, 0, Position::NO_PROMOTION},
        {"e2i4", true, 0, Position::NO_PROMOTION},
        {"e2", false, 0, Position::NO_PROMOTION},
        {"", false, 0, Position::NO_PROMOTION},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text + (c.mirrored ? " mirrored" : ""));
        EXPECT_EQ(legal::moveOf(c.text, c.mirrored), c.move);
        EXPECT_EQ(legal::promotionOf(c.text), c.promotion);
    }
}

struct LegalityCase {
    std::string setup;
    std::string move;  // as the side to move writes it
    bool legal;
};

bool legalIn(const std::string& setup, const std::string& text) {
    const bool white = boards::parse(setup).whiteToMove;
    return legal::isLegal(boards::toMove(setup), legal::moveOf(text, !white));
}

TEST(LegalMoves, OnlyGeneratedMovesThatKeepTheKingSafe) {
    const std::string pinnedBishop = "4k3/4r3/8/8/8/8/4B3/4K3 w - -";
    const std::string check = "4k3/4r3/8/8/8/8/8/R3K3 w Q -";
    const std::string guardedPassage = "3rk3/8/8/8/8/8/8/R3K3 w Q -";
    const std::string enPassantPin = "8/8/8/KPp4r/8/8/8/4k3 w - c6";
    const std::string pinnedQueen = "4k3/4q3/8/8/8/8/4R3/4K3 b - -";
    const std::vector<LegalityCase> cases = {
        {boards::START, "e2e4", true},
        {boards::START, "g1f3", true},
        {boards::START, "e2e5", false},  // not a move of the piece
        {boards::START, "e7e5", false},  // the other side's piece
        {pinnedBishop, "e2d3", false},
        {pinnedBishop, "e1d1", true},
        {"4k3/8/8/8/8/8/3r4/4K3 w - -", "e1d1", false},  // into the rook's file
        {"4k3/8/8/8/8/8/3r4/4K3 w - -", "e1e2", false},  // along its rank
        {"4k3/8/8/8/8/8/3r4/4K3 w - -", "e1d2", true},   // taking it
        {check, "a1a2", false},                          // does not answer the check
        {check, "e1c1", false},                          // castling out of check
        {check, "e1d1", true},
        {guardedPassage, "e1c1", false},  // castling across an attacked square
        {guardedPassage, "a1a8", true},
        {enPassantPin, "b5c6", false},  // both pawns leave the rank: the rook sees the king
        {enPassantPin, "b5b6", true},
        {pinnedQueen, "e7d6", false},  // Black, on the turned-over board
        {pinnedQueen, "e7e2", true},
        {pinnedQueen, "e8d8", true},
    };
    for (const LegalityCase& c : cases) {
        SCOPED_TRACE(c.setup + " " + c.move);
        EXPECT_EQ(legalIn(c.setup, c.move), c.legal);
    }
}

TEST(LegalMoves, NoMoveAndMarkersAreNeverLegal) {
    const Position start = boards::toMove(boards::START);
    for (const std::int16_t move : {std::int16_t{0}, movecode::CHECKMATE, movecode::STALEMATE,
                                    movecode::TT_MOVE, movecode::NULL_MOVE, movecode::REP}) {
        EXPECT_FALSE(legal::isLegal(start, move)) << move;
    }
}

TEST(LegalMoves, ListHoldsTheLegalMovesInTheGeneratorsOrder) {
    struct ListCase {
        std::string setup;
        std::vector<std::string> moves;  // in order; empty for mate and stalemate
    };
    const std::vector<ListCase> cases = {
        {"k7/8/8/8/8/8/5PPP/r5K1 w - -", {}},  // mated
        {"k7/8/8/8/8/8/5q2/7K w - -", {}},     // stalemated
        // The pinned bishop comes first in the piece list, yet none of its moves is legal.
        {"4k3/4r3/8/8/8/8/4B3/4K3 w - -", {"e1d2", "e1f2", "e1d1", "e1f1"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.setup);
        std::array<std::int16_t, Position::MAX_GENERATED> moves{};
        const int n = legal::legalMoves(boards::toMove(c.setup), moves.data());
        std::vector<std::string> texts;
        for (int i = 0; i < n; ++i) texts.push_back(Position::moveToString(moves[i], true));
        EXPECT_EQ(texts, c.moves);
    }
}

// The stalemate test's question: is any of the first n moves of a generated list legal.
TEST(LegalMoves, AnyLegalAnswersForTheFirstMovesOfTheList) {
    const std::string pinnedBishop = "4k3/4r3/8/8/8/8/4B3/4K3 w - -";
    const struct {
        std::string setup;
        bool anyLegal;
    } cases[] = {
        {"k7/8/8/8/8/8/5PPP/r5K1 w - -", false},  // mated
        {"k7/8/8/8/8/8/5q2/7K w - -", false},     // stalemated
        {boards::START, true},
        {pinnedBishop, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        const Position p = boards::toMove(c.setup);
        std::array<std::int16_t, Position::MAX_GENERATED> moves{};
        const int n = p.generateMoves(moves.data(), false);
        ASSERT_GT(n, 0);
        EXPECT_EQ(legal::anyLegal(p, moves.data(), n), c.anyLegal);
    }
    // The pinned bishop's moves stand first and none is legal; the king's move after them is.
    const Position p = boards::toMove(pinnedBishop);
    std::array<std::int16_t, Position::MAX_GENERATED> moves{};
    const int n = p.generateMoves(moves.data(), false);
    int bishopMoves = 0;
    while (bishopMoves < n && movecode::from(moves[bishopMoves]) == sq::E2) ++bishopMoves;
    ASSERT_GT(bishopMoves, 0);
    ASSERT_LT(bishopMoves, n);
    EXPECT_FALSE(legal::anyLegal(p, moves.data(), 0));
    EXPECT_FALSE(legal::anyLegal(p, moves.data(), bishopMoves));
    EXPECT_TRUE(legal::anyLegal(p, moves.data(), bishopMoves + 1));
}

}  // namespace
