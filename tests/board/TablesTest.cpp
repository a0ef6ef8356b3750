// The move tables: sizes and the named entries whose order the move generator follows.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "board/Position.h"

namespace {

std::vector<int> squaresOf(const tables::SquareList& list) {
    return {list.squares.begin(), list.squares.begin() + list.count};
}

std::vector<int> rayOf(const tables::RaySet& set, int i) {
    const tables::Ray& ray = set.rays[i];
    return {ray.squares.begin(), ray.squares.begin() + ray.length};
}

int sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

std::vector<int> sqs(std::initializer_list<const char*> names) {
    std::vector<int> out;
    for (const char* n : names) out.push_back(sq(n));
    return out;
}

TEST(MoveTables, TotalSizes) {
    int king = 0, knight = 0, rookRays = 0, rookSquares = 0, bishopRays = 0, bishopSquares = 0;
    for (int s = 0; s < 64; ++s) {
        king += Position::kingMoves[s].count;
        knight += Position::knightMoves[s].count;
        rookRays += Position::rookMoves[s].count;
        bishopRays += Position::bishopMoves[s].count;
        for (int i = 0; i < Position::rookMoves[s].count; ++i) rookSquares += Position::rookMoves[s].rays[i].length;
        for (int i = 0; i < Position::bishopMoves[s].count; ++i) bishopSquares += Position::bishopMoves[s].rays[i].length;
    }
    EXPECT_EQ(king, 420);
    EXPECT_EQ(knight, 336);
    EXPECT_EQ(rookRays, 224);
    EXPECT_EQ(rookSquares, 896);
    EXPECT_EQ(bishopRays, 196);
    EXPECT_EQ(bishopSquares, 560);
}

TEST(MoveTables, NamedEntries) {
    EXPECT_EQ(squaresOf(Position::kingMoves[sq("a1")]), sqs({"a2", "b2", "b1"}));
    EXPECT_EQ(squaresOf(Position::kingMoves[sq("h8")]), sqs({"g8", "g7", "h7"}));
    EXPECT_EQ(squaresOf(Position::kingMoves[sq("d4")]),
              sqs({"c5", "d5", "e5", "c4", "e4", "c3", "d3", "e3"}));
    EXPECT_EQ(squaresOf(Position::knightMoves[sq("g1")]), sqs({"e2", "f3", "h3"}));
    EXPECT_EQ(squaresOf(Position::knightMoves[sq("a8")]), sqs({"c7", "b6"}));
    EXPECT_EQ(squaresOf(Position::knightMoves[sq("b8")]), sqs({"a6", "c6", "d7"}));
    EXPECT_EQ(squaresOf(Position::knightMoves[sq("b3")]), sqs({"a5", "c5", "d4", "d2", "c1", "a1"}));
    EXPECT_EQ(squaresOf(Position::knightMoves[sq("g7")]), sqs({"h5", "f5", "e6", "e8"}));

    const auto& a1 = Position::rookMoves[sq("a1")];
    ASSERT_EQ(a1.count, 2);
    EXPECT_EQ(rayOf(a1, 0), sqs({"b1", "c1", "d1", "e1", "f1", "g1", "h1"}));
    EXPECT_EQ(rayOf(a1, 1), sqs({"a2", "a3", "a4", "a5", "a6", "a7", "a8"}));
    const auto& e4 = Position::rookMoves[sq("e4")];
    ASSERT_EQ(e4.count, 4);
    EXPECT_EQ(rayOf(e4, 0), sqs({"e5", "e6", "e7", "e8"}));
    EXPECT_EQ(rayOf(e4, 1), sqs({"d4", "c4", "b4", "a4"}));
    EXPECT_EQ(rayOf(e4, 2), sqs({"f4", "g4", "h4"}));
    EXPECT_EQ(rayOf(e4, 3), sqs({"e3", "e2", "e1"}));
    const auto& b8 = Position::rookMoves[sq("b8")];
    ASSERT_EQ(b8.count, 3);
    EXPECT_EQ(rayOf(b8, 0), sqs({"c8", "d8", "e8", "f8", "g8", "h8"}));
    EXPECT_EQ(rayOf(b8, 1), sqs({"a8"}));
    EXPECT_EQ(rayOf(b8, 2), sqs({"b7", "b6", "b5", "b4", "b3", "b2", "b1"}));

    const auto& d4 = Position::bishopMoves[sq("d4")];
    ASSERT_EQ(d4.count, 4);
    EXPECT_EQ(rayOf(d4, 0), sqs({"e5", "f6", "g7", "h8"}));
    EXPECT_EQ(rayOf(d4, 1), sqs({"c5", "b6", "a7"}));
    EXPECT_EQ(rayOf(d4, 2), sqs({"e3", "f2", "g1"}));
    EXPECT_EQ(rayOf(d4, 3), sqs({"c3", "b2", "a1"}));
    const auto& g4 = Position::bishopMoves[sq("g4")];
    ASSERT_EQ(g4.count, 4);
    EXPECT_EQ(rayOf(g4, 0), sqs({"f5", "e6", "d7", "c8"}));
    EXPECT_EQ(rayOf(g4, 1), sqs({"f3", "e2", "d1"}));
    EXPECT_EQ(rayOf(g4, 2), sqs({"h5"}));
    EXPECT_EQ(rayOf(g4, 3), sqs({"h3"}));
    const auto& bishopA1 = Position::bishopMoves[sq("a1")];
    ASSERT_EQ(bishopA1.count, 1);
    EXPECT_EQ(rayOf(bishopA1, 0), sqs({"b2", "c3", "d4", "e5", "f6", "g7", "h8"}));
}

}  // namespace
