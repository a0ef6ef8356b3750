// Attack tests, the white king's check test, mobility and the hanging-piece test: named cases
// with the pawn column and row guards, and cross-checks of each colour's attack test and
// mobility count against the move generator on full positions.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "board/Position.h"
#include "tests/support/Boards.h"

namespace {

using boards::square;

struct AttackCase {
    std::string board;
    std::string square;
    bool attacked;
};

// Cases for attackedSquareByBlack; each is also run turned over for attackedSquareByWhite.
const std::vector<AttackCase> BLACK_ATTACKS = {
    {"4k3/8/8/4p3/8/8/8/4K3 w - -", "d4", true},
    {"4k3/8/8/4p3/8/8/8/4K3 w - -", "f4", true},
    {"4k3/8/8/4p3/8/8/8/4K3 w - -", "e4", false},
    {"4k3/8/8/4p3/8/8/8/4K3 w - -", "d6", false},
    // Column guards: a6 + 7 is h6 and h1 + 9 is a3, neither a neighbouring file.
    {"4k3/1p5p/7p/8/8/p7/6p1/4K3 w - -", "a6", true},
    {"4k3/8/7p/8/8/8/8/4K3 w - -", "a6", false},
    {"4k3/8/8/8/8/p7/6p1/4K3 w - -", "h1", true},
    {"4k3/8/8/8/8/p7/8/4K3 w - -", "h1", false},
    // Rows 6 and 7 are out of a black pawn's reach, whatever a set-up put on rank 8.
    {"3p1pk1/8/8/8/8/8/8/4K3 w - -", "e7", false},
    {"4k3/8/8/8/8/8/8/4K3 w - -", "h8", false},
    {"4k3/8/8/8/8/8/8/4K3 w - -", "a8", false},
    // Sliders: the first piece of the ray decides.
    {"4k3/8/6q1/5b2/8/8/8/4K3 w - -", "c2", true},
    {"4k3/8/8/8/q1P4K/8/8/8 w - -", "e4", false},
    {"4k3/8/8/8/q6K/8/8/8 w - -", "e4", true},
    {"4k3/8/8/8/3r4/8/3p4/3K4 w - -", "d1", false},
    {"4k3/8/8/8/3r4/8/8/3K4 w - -", "d1", true},
    {"4k3/8/8/8/8/8/1b6/K7 w - -", "a1", true},
    // Knights and the king; what stands on the square plays no part.
    {"4k3/8/8/8/8/5n2/8/4K3 w - -", "e1", true},
    {"4k3/8/8/8/8/5n2/8/4K3 w - -", "f1", false},
    {"8/8/8/8/8/8/3k4/4K3 w - -", "e1", true},
    {"8/8/8/8/8/3k4/3R4/4K3 w - -", "d2", true},
    {"4k3/8/8/8/8/8/8/4K3 w - -", "e7", true},
};

TEST(AttacksTest, SquareAttackedByEachColour) {
    for (const AttackCase& c : BLACK_ATTACKS) {
        SCOPED_TRACE(c.board + " " + c.square);
        Position p = boards::real(c.board);
        EXPECT_EQ(p.attackedSquareByBlack(square(c.square)), c.attacked);
        p.invertPosition();
        EXPECT_EQ(p.attackedSquareByWhite(Position::opposite[square(c.square)]), c.attacked);
    }
}

// A square s is attacked by Black exactly when, with a white piece on s and Black to move,
// some generated black move lands on s (every move onto an occupied square is a capture).
bool attackedByGeneration(const Position& p, int s) {
    Position q;
    q.copyPosition(p);
    q.setPiece(s, Position::WHITE_KNIGHT);
    q.invertPosition();
    std::array<std::int16_t, Position::MAX_GENERATED> moves{};
    const int n = q.generateMoves(moves.data(), false);
    for (int i = 0; i < n; ++i) {
        if (movecode::to(moves[i]) == sq::mirrored(s)) return true;
    }
    return false;
}

const std::vector<std::string> FULL_POSITIONS = {
    boards::START,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
    "1k6/pp6/8/1q2Pp2/3PP1pB/2n5/5P1p/R3K2b w - f6",
    "3r4/1k2n3/8/2q1b3/8/1N3Q2/6p1/R3K2R w KQ -",
};

TEST(AttacksTest, AttackTestsAgreeWithGeneratedCaptures) {
    for (const std::string& board : FULL_POSITIONS) {
        SCOPED_TRACE(board);
        Position p = boards::real(board);
        Position inverted = p;
        inverted.invertPosition();
        for (int s = 0; s < 64; ++s) {
            SCOPED_TRACE(Position::codesOfSquares[s]);
            // A seventeenth white piece does not fit in the list.
            if (p.getPiece(s) > 0 || p.numberOfWhitePieces < 16) {
                EXPECT_EQ(p.attackedSquareByBlack(s), attackedByGeneration(p, s));
            }
            EXPECT_EQ(inverted.attackedSquareByWhite(Position::opposite[s]),
                      p.attackedSquareByBlack(s));
        }
    }
}

// The king is found through the piece list; whiteKingSquare is a stale counter.
TEST(AttacksTest, WhiteKingAttacked) {
    struct Case {
        std::string board;
        bool attacked;
    };
    const std::vector<Case> cases = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", false},
        {"4k3/8/8/8/8/8/8/r3K3 w - -", true},
        {"4k3/8/8/8/8/1n6/8/R3K3 w - -", false},  // the rook on a1 is attacked, not the king
        {"4k3/8/8/8/8/5n2/8/4K3 w - -", true},
        {"4k3/8/8/8/8/8/8/4R3 w - -", false},  // no white king at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board);
        Position p = boards::real(c.board);
        p.whiteKingSquare = square("a1");
        EXPECT_EQ(p.attackedWhiteKing(), c.attacked);
    }
}

TEST(AttacksTest, FirstListedKingIsTestedWhenThereAreTwo) {
    Position p = boards::real("4k3/8/8/8/8/8/r7/K6K w - -");
    EXPECT_TRUE(p.attackedWhiteKing());
    p.setPiece(square("a1"), Position::EMPTY_SQUARE);
    p.setPiece(square("a1"), Position::WHITE_KING);  // now listed after h1
    EXPECT_FALSE(p.attackedWhiteKing());
}

TEST(AttacksTest, Mobility) {
    struct Case {
        std::string board;
        int white;
        int black;
    };
    const std::vector<Case> cases = {
        {boards::START, 4, 4},
        {"8/8/8/8/8/8/8/R7 w - -", 14, 0},
        {"8/8/8/8/3Q4/8/8/8 w - -", 27, 0},
        {"8/8/8/8/3q4/8/8/8 w - -", 0, 27},
        // A ray counts its empty squares, plus one when it ends on an enemy piece.
        {"8/8/8/8/8/8/1p6/B7 w - -", 1, 0},
        {"8/8/8/8/8/8/1P6/B7 w - -", 0, 0},
        {"8/8/8/8/8/1P6/2p5/N7 w - -", 1, 0},
        // Pawns and kings add nothing.
        {"4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - -", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board);
        const Position p = boards::real(c.board);
        EXPECT_EQ(p.countWhiteMoves(), c.white);
        EXPECT_EQ(p.countBlackMoves(), c.black);
    }
}

// White's mobility is the number of generated moves of its knights, bishops, rooks and
// queens; Black's is White's on the board turned over.
TEST(AttacksTest, MobilityAgreesWithGeneratedMoves) {
    for (const std::string& board : FULL_POSITIONS) {
        SCOPED_TRACE(board);
        const Position p = boards::real(board);
        std::array<std::int16_t, Position::MAX_GENERATED> moves{};
        const int n = p.generateMoves(moves.data(), false);
        int pieceMoves = 0;
        for (int i = 0; i < n; ++i) {
            const int mover = p.getPiece(movecode::from(moves[i]));
            pieceMoves += mover >= Position::WHITE_KNIGHT && mover <= Position::WHITE_QUEEN;
        }
        EXPECT_EQ(p.countWhiteMoves(), pieceMoves);
        Position inverted = p;
        inverted.invertPosition();
        EXPECT_EQ(p.countBlackMoves(), inverted.countWhiteMoves());
    }
}

TEST(AttacksTest, HangingPieces) {
    struct Case {
        std::string board;
        bool hanging;
    };
    const std::vector<Case> cases = {
        {"7k/8/8/8/8/3p4/4K3/8 w - -", true},  // king below a pawn
        {"7k/8/8/8/8/3p4/2K5/8 w - -", true},
        {"7k/8/8/8/8/3p4/3K4/8 w - -", false},
        {"7k/8/8/8/8/3p4/4P3/8 w - -", false},  // pawn takes pawn: not a higher type
        {"7k/8/8/8/8/5n2/8/4K3 w - -", false},  // the king counts only against a pawn
        {"7k/8/8/8/8/8/1b6/K7 w - -", false},
        {"7k/8/8/8/8/8/r7/K7 w - -", false},
        {"7k/8/8/8/8/8/1b6/N7 w - -", false},  // knight below bishop
        {"7k/8/8/8/8/1n6/8/B7 w - -", true},
        {"7k/8/8/8/8/2b5/8/R7 w - -", true},
        {"7k/8/8/8/8/2b5/1N6/R7 w - -", false},  // behind the first piece
        {"7k/8/8/8/8/r7/8/Q7 w - -", true},
        {"7k/8/8/8/8/r7/8/R7 w - -", false},
        {"7k/8/8/8/8/q7/8/R7 w - -", false},  // queens are not examined
        // Column guards: a5 - 9 is h3 and h5 - 7 is a5, not neighbouring files.
        {"7k/8/8/p7/8/7Q/8/8 w - -", false},
        {"7k/8/8/Q6p/8/8/8/8 w - -", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board);
        EXPECT_EQ(boards::real(c.board).isHangingAnything(), c.hanging);
    }
}

// A black pawn on rank 1 attacks nothing: its capture squares would lie below the board. The
// counters stored just before the board are filled with bytes that read as white knights, so
// a test that looked below the board would report a hanging piece.
TEST(AttacksTest, BlackPawnOnRankOneHangsNothing) {
    Position p = boards::real("7k/8/8/8/8/8/8/p2p3p w - -");
    p.blackPawns.fill(0x02020202);
    p.whitePawns.fill(0x02020202);
    EXPECT_FALSE(p.isHangingAnything());
}

}  // namespace
