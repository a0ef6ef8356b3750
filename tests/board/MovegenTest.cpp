// Move generation: the exact order of the generated list (piece-list and table order, then the
// partition walk and the best-to-front exchange), the castling conditions, the pawn rules and
// their column guards, the count returned with `forced` (and the keyed-only form that agrees
// with it, down to the shortcuts of its ordering), the most crowded lists, and what a pawn left
// on rank 8 by a set-up does.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "board/Legal.h"
#include "board/MoveOrder.h"
#include "board/Position.h"
#include "board/SetupText.h"
#include "tests/support/Boards.h"

namespace {

using boards::square;

struct Generated {
    std::string moves;  // move texts joined by blanks
    int keyed = 0;
};

std::string text(const std::int16_t* moves, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (i > 0) out += ' ';
        out += Position::moveToString(moves[i], true);
    }
    return out;
}

// The search's keyed-only form returns the keyed count and writes the same keyed prefix.
void expectKeyedFormAgrees(const Position& p) {
    std::array<std::int16_t, Position::MAX_GENERATED> full{}, keyedOnly{};
    const int keyed = p.generateMoves(full.data(), true);
    ASSERT_EQ(p.generateKeyedMoves(keyedOnly.data()), keyed) << p.toString();
    for (int i = 0; i < keyed; ++i) ASSERT_EQ(keyedOnly[i], full[i]) << i << '\n' << p.toString();
}

Generated generate(const Position& p) {
    std::array<std::int16_t, Position::MAX_GENERATED> moves{};
    const int n = p.generateMoves(moves.data(), false);
    Generated g;
    g.moves = text(moves.data(), n);
    std::array<std::int16_t, Position::MAX_GENERATED> again{};
    g.keyed = p.generateMoves(again.data(), true);
    EXPECT_EQ(again, moves) << "forced must not change the list";
    expectKeyedFormAgrees(p);
    return g;
}

// The generated moves that start on `from`, sorted: what is produced, whatever the order.
std::string movesFrom(const Position& p, const std::string& from) {
    std::array<std::int16_t, Position::MAX_GENERATED> moves{};
    const int n = p.generateMoves(moves.data(), false);
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i) {
        if (movecode::from(moves[i]) == square(from)) {
            texts.push_back(Position::moveToString(moves[i], true));
        }
    }
    std::sort(texts.begin(), texts.end());
    std::string out;
    for (const std::string& t : texts) out += (out.empty() ? "" : " ") + t;
    return out;
}

// A board whose piece lists follow the order of `pieces`: "Ra1" white, "ra1" black.
Position inListOrder(const std::vector<std::string>& pieces) {
    Position p;
    p.setBoard(false, false, false, false, -1);
    for (const std::string& piece : pieces) {
        const std::int8_t code = SetupText::pieceOf(piece[0]);
        EXPECT_NE(code, Position::EMPTY_SQUARE) << "no piece letter: " << piece;
        p.setPiece(square(piece.substr(1)), code);
    }
    return p;
}

TEST(MovegenTest, StartPositionInListOrderAndNothingKeyed) {
    Position p;
    p.initPosition();
    const Generated g = generate(p);
    EXPECT_EQ(g.moves,
              "b1a3 b1c3 g1f3 g1h3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 "
              "g2g3 g2g4 h2h3 h2h4");
    EXPECT_EQ(g.keyed, 0);
}

struct OrderCase {
    std::string name;
    Position position;
    std::string moves;  // the whole list, or its head when `headOnly`
    int keyed;
    bool headOnly;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class MovegenOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(MovegenOrderTest, ListAndKeyedCount) {
    const OrderCase& c = GetParam();
    const Generated g = generate(c.position);
    if (c.headOnly) {
        EXPECT_EQ(g.moves.substr(0, c.moves.size()), c.moves) << g.moves;
    } else {
        EXPECT_EQ(g.moves, c.moves);
    }
    EXPECT_EQ(g.keyed, c.keyed) << g.moves;
}

// Black has just played e7e5: the board turned over, the double step made, turned back.
Position afterBlackDoubleStep() {
    Position p = boards::toMove("4k3/4p3/8/3P1P2/8/8/8/4K3 b - -");
    p.makeMove(Position::createMove(square("e2"), square("e4")), Position::NO_PROMOTION);
    p.invertPosition();
    return p;
}

const std::vector<OrderCase> ORDER_CASES = {
    // Knight's three captures after its one quiet move: the walk reverses them.
    {"PartitionReversesTrailingCaptures", inListOrder({"Nb2", "nc4", "nd3", "nd1"}),
     "b2d1 b2d3 b2c4 b2a4", 3, false},
    {"PartitionSwapsLeadingCaptures", inListOrder({"Nb2", "na4", "nc4"}), "b2c4 b2a4 b2d3 b2d1", 2,
     false},
    {"KingCaptureBeforeQueenCapture", boards::real("4k3/3q4/2P2N2/8/8/8/8/4K3 w - -"), "f6e8", 3,
     true},
    // Same key (a knight): the pawn's capture wins over the queen's generated after it.
    {"PawnBeforeQueenOnEqualKeys", boards::real("4k3/8/8/3n4/4P3/8/8/3QK3 w - -"), "e4d5 d1d5", 2,
     true},
    // b7a8 takes a rook (4) on rank 8, raised to 5: ahead of the bishop's rook capture (4).
    {"PromotionCaptureFirstPawnListedFirst", boards::real("rn2k3/1P5r/8/8/4B3/8/8/4K3 w - -"),
     "b7a8 e4h7", 2, true},
    {"PromotionCaptureFirstPawnListedLast",
     inListOrder({"Ke1", "Be4", "Pb7", "ra8", "nb8", "ke8", "rh7"}), "b7a8 e4h7", 2, true},
    // Rook and queen both take a bishop: the walk puts the queen first, the tie-break swaps.
    {"RookBeforeQueenOnEqualKeys", inListOrder({"Ra1", "Qd4", "Pa2", "Kh1", "bb1", "bd5", "ka8"}),
     "a1b1 d4d5 d4e4 d4f4 d4g4 d4h4 d4c4 d4b4 d4a4 d4d3 d4d2 d4d1 d4e5 d4f6 d4g7 d4h8 d4c5 "
     "d4b6 d4a7 d4e3 d4f2 d4g1 d4c3 d4b2 a2a3 a2a4 h1g2 h1h2 h1g1",
     2, false},
    {"EnPassantAfterDoubleStep", afterBlackDoubleStep(),
     "f5e6 d5e6 f5f6 d5d6 e1d2 e1e2 e1f2 e1d1 e1f1", 2, false},
    // Castling comes before the king's steps and trusts the rights: no rook stands on a1 or h1.
    {"CastlingBeforeStepsTrustingTheRights", boards::real("7k/8/8/8/8/8/3PPP2/4K3 w KQ -"),
     "d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 e1g1 e1c1 e1d1 e1f1", 0, false},
    {"PushOntoRankEightIsKeyed", boards::real("7k/P7/8/8/8/8/8/K7 w - -"), "a7a8 a1a2 a1b2 a1b1", 1,
     false},
};

INSTANTIATE_TEST_SUITE_P(Cases, MovegenOrderTest, testing::ValuesIn(ORDER_CASES),
                         [](const testing::TestParamInfo<OrderCase>& info) {
                             return info.param.name;
                         });

constexpr int KEEP = -2;

struct FromCase {
    std::string board;
    std::string from;
    std::string moves;
    int pawnToCapture = KEEP;  // overrides the board string's, to reach the guards
};

// Pawn rules and the column guards: a pawn on the a- or h-file never wraps to the other edge.
TEST(MovegenTest, PawnMovesAndColumnGuards) {
    const std::vector<FromCase> cases = {
        {"4k3/8/8/8/8/8/4P3/4K3 w - -", "e2", "e2e3 e2e4"},
        {"4k3/8/8/8/4p3/8/4P3/4K3 w - -", "e2", "e2e3"},
        {"4k3/8/8/8/8/4n3/4P3/4K3 w - -", "e2", ""},
        {"4k3/8/8/8/8/3b1r2/4P3/4K3 w - -", "e2", "e2d3 e2e3 e2e4 e2f3"},
        {"4k3/8/8/1n6/P6r/8/8/4K3 w - -", "a4", "a4a5 a4b5"},
        {"4k3/8/r7/6n1/7P/8/8/4K3 w - -", "h4", "h4g5 h4h5"},
        {"4k3/8/8/Pp6/8/8/8/4K3 w - b6", "a5", "a5a6 a5b6"},
        {"4k3/8/8/1pP5/8/8/8/4K3 w - b6", "c5", "c5b6 c5c6"},
        {"4k3/8/8/P7/7p/8/8/4K3 w - -", "a5", "a5a6", square("h4")},
        {"4k3/8/p7/7P/8/8/8/4K3 w - -", "h5", "h5h6", square("a6")},
    };
    for (const FromCase& c : cases) {
        SCOPED_TRACE(c.board);
        Position p = boards::real(c.board);
        if (c.pawnToCapture != KEEP) p.pawnToCapture = c.pawnToCapture;
        EXPECT_EQ(movesFrom(p, c.from), c.moves);
    }
}

struct CastlingCase {
    std::string board;
    bool shortCastling;
    bool longCastling;
};

// e1 and the square the king passes are tested for attack; the destination and b1 are not.
TEST(MovegenTest, CastlingConditions) {
    const std::vector<CastlingCase> cases = {
        {"7k/8/8/8/8/8/8/R3K2R w KQ -", true, true},
        {"5r1k/8/8/8/8/8/8/R3K2R w KQ -", false, true},
        {"6rk/8/8/8/8/8/8/R3K2R w KQ -", true, true},
        {"1r5k/8/8/8/8/8/8/R3K2R w KQ -", true, true},
        {"2r4k/8/8/8/8/8/8/R3K2R w KQ -", true, true},
        {"3r3k/8/8/8/8/8/8/R3K2R w KQ -", true, false},
        {"7k/8/8/8/1b6/8/8/R3K2R w KQ -", false, false},
        {"7k/8/8/8/8/8/8/RN2K1NR w KQ -", false, false},
        {"7k/8/8/8/8/8/8/R3K2R w K -", true, false},
        {"7k/8/8/8/8/8/8/R3K2R w Q -", false, true},
    };
    for (const CastlingCase& c : cases) {
        SCOPED_TRACE(c.board);
        const std::string king = movesFrom(boards::real(c.board), "e1");
        EXPECT_EQ(king.find("e1g1") != std::string::npos, c.shortCastling) << king;
        EXPECT_EQ(king.find("e1c1") != std::string::npos, c.longCastling) << king;
    }
}

// The most crowded positions: the one with the most legal moves there are (218), and the same
// with a knight listed last (in the g1 bishop's place, so White keeps its 16 pieces) that takes
// the king among the last moves generated. Every move is written, nothing past the count, and
// the king capture leads.
TEST(MovegenTest, CrowdedPositionsKeepEveryMove) {
    const std::string crowded = "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - -";
    std::array<std::int16_t, Position::MAX_GENERATED> legalMoves{};
    EXPECT_EQ(legal::legalMoves(boards::real(crowded), legalMoves.data()), 218);

    Position p = boards::real(crowded);
    p.setPiece(square("g1"), Position::EMPTY_SQUARE);
    p.setPiece(square("b3"), Position::WHITE_KNIGHT);
    ASSERT_EQ(p.whitePieces[p.numberOfWhitePieces - 1], square("b3"));
    constexpr std::int16_t SENTINEL = 0x7777;
    std::array<std::int16_t, Position::MAX_GENERATED + 8> moves;
    moves.fill(SENTINEL);
    const int n = p.generateMoves(moves.data(), false);
    const int kingSteps = 5;  // e1, e2, f2, g1, g2
    EXPECT_EQ(n, p.countWhiteMoves() + kingSteps);
    EXPECT_GT(n, 200);
    for (int i = n; i < static_cast<int>(moves.size()); ++i) {
        EXPECT_EQ(moves[i], SENTINEL) << "written past the count at " << i;
    }
    EXPECT_EQ(Position::moveToString(moves[0], true), "b3a1");
    std::vector<std::int16_t> distinct(moves.begin(), moves.begin() + n);
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (int i = 0; i < n; ++i) {
        EXPECT_GT(p.getPiece(movecode::from(moves[i])), 0) << i;
        EXPECT_LT(moves[i], 4096) << i;
    }
    expectKeyedFormAgrees(p);
}

// In double check among crowded pieces, the king's steps (generated last, after the queens'
// many moves) are the only legal moves.
TEST(MovegenTest, KingStepsAfterManyMovesAreKept) {
    const Position p = boards::real("1Q4Q1/R3Q3/Q1Q4Q/Q4Q2/3Q3R/1Q4Qr/bp1QQn2/kn5K w - -");
    ASSERT_TRUE(p.attackedWhiteKing());
    std::array<std::int16_t, Position::MAX_GENERATED> moves{};
    const int n = legal::legalMoves(p, moves.data());
    std::sort(moves.begin(), moves.begin() + n);
    EXPECT_EQ(text(moves.data(), n), "h1g1 h1g2");
}

// Every node of small pseudo-legal trees (king captures, castling, en passant and promotions
// included): the keyed-only form agrees with the full generation.
void walkKeyedForm(const Position& p, int depth) {
    expectKeyedFormAgrees(p);
    if (depth == 0 || testing::Test::HasFatalFailure()) return;
    std::array<std::int16_t, Position::MAX_GENERATED> moves{};
    const int n = p.generateMoves(moves.data(), false);
    for (int i = 0; i < n; ++i) {
        Position child;
        child.copyPosition(p);
        child.makeMove(moves[i], Position::WHITE_QUEEN);
        child.invertPosition();
        walkKeyedForm(child, depth - 1);
    }
}

TEST(MovegenTest, KeyedOnlyFormAgreesOverWholeTrees) {
    for (const char* board : {
             "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
             "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
             "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
             "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
         }) {
        SCOPED_TRACE(board);
        walkKeyedForm(boards::toMove(board), 3);
    }
}

// Every placement of keyed entries in lists of up to ten: the walk that jumps between the keyed
// indices leaves the whole list as the walk over every entry does, and the captures-only form,
// which sees the keyed entries alone, the same prefix whatever the caller's array held before.
TEST(MoveOrder, KeyedPrefixEqualsTheWalk) {
    constexpr std::int16_t STALE = 0x6abc;  // keyed-looking, so a read of it shows in the prefix
    for (int n = 1; n <= 10; ++n) {
        for (unsigned placement = 1; placement < (1u << n); ++placement) {
            SCOPED_TRACE(testing::Message() << n << " entries, keyed bits " << placement);
            std::vector<std::int16_t> list, entries;
            std::vector<moveorder::Index> keyedAt;
            for (int i = 0; i < n; ++i) {
                const bool keyed = (placement >> i & 1) != 0;
                list.push_back(static_cast<std::int16_t>(
                    moveorder::entryOf(keyed ? 1 + i % 6 : 0, i, 63 - i)));
                if (!keyed) continue;
                entries.push_back(list.back());
                keyedAt.push_back(static_cast<moveorder::Index>(i));
            }
            const int m = std::popcount(placement);
            std::vector<std::int16_t> plain = list, jumping = list;
            moveorder::partition(plain.data(), n, nullptr, 0);
            moveorder::partition(jumping.data(), n, keyedAt.data(), m);
            ASSERT_EQ(jumping, plain);
            std::vector<std::int16_t> keyedOnly(n, STALE);
            moveorder::partitionKeyed(keyedOnly.data(), n, entries.data(), keyedAt.data(), m);
            ASSERT_EQ(std::vector(keyedOnly.begin(), keyedOnly.begin() + m),
                      std::vector(plain.begin(), plain.begin() + m));
        }
    }
}

// A white pawn on rank 8 (only a set-up can leave one) gets no move and reads nothing beyond
// the board, even beside the en-passant square.
TEST(MovegenTest, PawnOnRankEightHasNoMove) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"P3k3/8/8/8/8/8/8/4K3 w - -", "a8"},
        {"4k2P/8/8/8/8/8/8/4K3 w - -", "h8"},
        {"3kP3/8/8/8/8/8/8/4K3 w - -", "e8"},
    };
    for (const auto& [board, from] : cases) {
        SCOPED_TRACE(board);
        Position p = boards::real(board);
        p.pawnToCapture = square(from) - 1;
        EXPECT_EQ(movesFrom(p, from), "");
        EXPECT_EQ(generate(p).moves, "e1d2 e1e2 e1f2 e1d1 e1f1");
    }
}

}  // namespace
