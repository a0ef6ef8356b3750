// Leaf counts of the legal move tree against published reference figures: the strongest check
// that move generation, makeMove, invertPosition, the attack tests and the legality test built
// on them agree with the rules. The generator promotes to a queen only, so the positions and
// depths are ones whose trees hold no promotion.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "board/Legal.h"
#include "board/Position.h"
#include "tests/support/Boards.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

std::int64_t perft(const Position& position, int depth) {
    std::int16_t moves[Position::MAX_GENERATED];
    const int n = legal::legalMoves(position, moves);
    if (depth == 1) return n;
    std::int64_t leaves = 0;
    Position child;
    for (int i = 0; i < n; ++i) {
        child.copyPosition(position);
        child.makeMove(moves[i], Position::WHITE_QUEEN);
        child.invertPosition();
        leaves += perft(child, depth - 1);
    }
    return leaves;
}

struct PerftCase {
    std::string name;
    std::string board;
    std::vector<std::int64_t> leaves;  // depth 1, 2, ...
    int sanitizedDepth;                // deepest depth run under a sanitizer, to stay quick
};

void PrintTo(const PerftCase& c, std::ostream* os) { *os << c.name; }

class PerftTest : public testing::TestWithParam<PerftCase> {};

TEST_P(PerftTest, MatchesReferenceCounts) {
    const PerftCase& c = GetParam();
    SCOPED_TRACE(c.board);
    const Position position = boards::toMove(c.board);
    const int deepest = SANITIZED ? c.sanitizedDepth : static_cast<int>(c.leaves.size());
    for (int depth = 1; depth <= deepest; ++depth) {
        EXPECT_EQ(perft(position, depth), c.leaves[depth - 1]) << "depth " << depth;
    }
}

TEST(PerftStartTest, InitPositionListOrderGivesTheSameTree) {
    Position start;
    start.initPosition();
    EXPECT_EQ(perft(start, 4), 197281);
}

const std::vector<PerftCase> CASES = {
    {"Start", boards::START, {20, 400, 8902, 197281, 4865609}, 4},
    {"RookEndingWithEnPassantPins",
     "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
     {14, 191, 2812, 43238, 674624},
     5},
    // Castling on both sides for both colours, en passant and many checks.
    {"CastlingMiddleGame",
     "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
     {48, 2039, 97862},
     3},
    // The same tree seen with Black to move: the board turned over before the search.
    {"BlackToMove",
     "r3k2r/pppbbppp/2n2q1P/1P2p3/3pn3/BN2PNP1/P1PPQPB1/R3K2R b KQkq -",
     {48, 2039, 97862},
     3},
};

INSTANTIATE_TEST_SUITE_P(Positions, PerftTest, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<PerftCase>& info) {
                             return info.param.name;
                         });

}  // namespace
