// The move tables: sizes, the named entries and the order of targets and rays that the move
// generator follows (square by square; the bishop's on squares of each kind), checked against
// board geometry worked out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/Position.h"

namespace {

// The first count entries of the array are the targets; cutting the rest off lets a plain vector
// comparison check number and order together.
std::vector<int> squaresOf(const tables::SquareList& list) {
    return {list.squares.begin(), list.squares.begin() + list.count};
}

// Expects i below set.count, which the callers ensure with an assertion or a loop bound before
// they come here.
std::vector<int> rayOf(const tables::RaySet& set, int i) {
    const tables::Ray& ray = set.rays[i];
    return {ray.squares.begin(), ray.squares.begin() + ray.length};
}

// The result also serves as the key into KNIGHT_EXCEPTIONS, so its spelling has to match the names
// there.
std::string nameOf(int s) { return std::string(Position::codesOfSquares[s]); }

// Keeps the order of the names, so comparing with the result checks the order of a table entry and
// not just its squares.
std::vector<int> sqs(std::initializer_list<const char*> names) {
    std::vector<int> out;
    for (const char* n : names) out.push_back(sq::fromName(n));
    return out;
}

// Rank and file are tested apart because a sum would hide a wrap: one file east of h1 (7) is 8,
// which is a2.
bool onBoard(int r, int c) { return r >= 0 && r < 8 && c >= 0 && c < 8; }

// All steps of `order` that stay on the board, as squares, in that order.
std::vector<int> reachable(int s, const std::vector<std::pair<int, int>>& order) {
    // For a1 (0) and KING_ORDER the steps west leave file 0 and the steps south leave rank 0,
    // which leaves 8, 9 and 1: a2, b2, b1.
    std::vector<int> out;
    for (const auto& [dr, dc] : order) {
        if (onBoard(s / 8 + dr, s % 8 + dc)) out.push_back(s + 8 * dr + dc);
    }
    return out;
}

// Pairs of (ranks, files); as square offsets they are +7, +8, +9, -1, +1, -9, -8, -7. The order is
// part of what is tested.
const std::vector<std::pair<int, int>> KING_ORDER = {{1, -1}, {1, 0},   {1, 1},  {0, -1},
                                                     {0, 1},  {-1, -1}, {-1, 0}, {-1, 1}};
// -17, -10, +6, +15, +17, +10, -6, -15 as (ranks, files).
const std::vector<std::pair<int, int>> KNIGHT_ORDER = {{-2, -1}, {-1, -2}, {1, -2}, {2, -1},
                                                       {2, 1},   {1, 2},   {-1, 2}, {-2, 1}};

// The totals follow from counting squares by kind. King: 4 corners x 3 + 24 edge squares x 5 + 36
// inner squares x 8 = 420. Rook rays: 4 x 2 + 24 x 3 + 36 x 4 = 224, and a rook reaches 14 squares
// from anywhere, 64 x 14 = 896. Bishop rays: 4 x 1 + 24 x 2 + 36 x 4 = 196; its squares by ring
// from the edge inward are 28 x 7 + 20 x 9 + 12 x 11 + 4 x 13 = 560.
TEST(MoveTables, TotalSizes) {
    int king = 0, knight = 0, rookRays = 0, rookSquares = 0, bishopRays = 0, bishopSquares = 0;
    for (int s = 0; s < 64; ++s) {
        king += Position::kingMoves[s].count;
        knight += Position::knightMoves[s].count;
        rookRays += Position::rookMoves[s].count;
        bishopRays += Position::bishopMoves[s].count;
        for (int i = 0; i < Position::rookMoves[s].count; ++i) {
            rookSquares += Position::rookMoves[s].rays[i].length;
        }
        for (int i = 0; i < Position::bishopMoves[s].count; ++i) {
            bishopSquares += Position::bishopMoves[s].rays[i].length;
        }
    }
    EXPECT_EQ(king, 420);
    EXPECT_EQ(knight, 336);
    EXPECT_EQ(rookRays, 224);
    EXPECT_EQ(rookSquares, 896);
    EXPECT_EQ(bishopRays, 196);
    EXPECT_EQ(bishopSquares, 560);
}

// These squares are written out by hand, so they hold independently of the step arithmetic in
// reachable and rayFrom that the whole-board tests rest on.
TEST(MoveTables, NamedEntries) {
    EXPECT_EQ(squaresOf(Position::kingMoves[sq::fromName("a1")]), sqs({"a2", "b2", "b1"}));
    EXPECT_EQ(squaresOf(Position::kingMoves[sq::fromName("h8")]), sqs({"g8", "g7", "h7"}));
    EXPECT_EQ(squaresOf(Position::kingMoves[sq::fromName("d4")]),
              sqs({"c5", "d5", "e5", "c4", "e4", "c3", "d3", "e3"}));
    EXPECT_EQ(squaresOf(Position::knightMoves[sq::fromName("g1")]), sqs({"e2", "f3", "h3"}));
    EXPECT_EQ(squaresOf(Position::knightMoves[sq::fromName("a8")]), sqs({"c7", "b6"}));
    EXPECT_EQ(squaresOf(Position::knightMoves[sq::fromName("b8")]), sqs({"a6", "c6", "d7"}));

    const auto& a1 = Position::rookMoves[sq::fromName("a1")];
    // Fatal, as are the other count checks here: with fewer rays, the rayOf calls below would read
    // entries that are not part of the set.
    ASSERT_EQ(a1.count, 2);
    EXPECT_EQ(rayOf(a1, 0), sqs({"b1", "c1", "d1", "e1", "f1", "g1", "h1"}));
    EXPECT_EQ(rayOf(a1, 1), sqs({"a2", "a3", "a4", "a5", "a6", "a7", "a8"}));
    const auto& e4 = Position::rookMoves[sq::fromName("e4")];
    ASSERT_EQ(e4.count, 4);
    EXPECT_EQ(rayOf(e4, 0), sqs({"e5", "e6", "e7", "e8"}));
    EXPECT_EQ(rayOf(e4, 1), sqs({"d4", "c4", "b4", "a4"}));
    EXPECT_EQ(rayOf(e4, 2), sqs({"f4", "g4", "h4"}));
    EXPECT_EQ(rayOf(e4, 3), sqs({"e3", "e2", "e1"}));
    // A direction without squares has no empty ray in its place; the later ones move up. On b8
    // there is no ray north, so south stands at index 2, where e4 has its ray east.
    const auto& b8 = Position::rookMoves[sq::fromName("b8")];
    ASSERT_EQ(b8.count, 3);
    EXPECT_EQ(rayOf(b8, 0), sqs({"c8", "d8", "e8", "f8", "g8", "h8"}));
    EXPECT_EQ(rayOf(b8, 1), sqs({"a8"}));
    EXPECT_EQ(rayOf(b8, 2), sqs({"b7", "b6", "b5", "b4", "b3", "b2", "b1"}));

    const auto& d4 = Position::bishopMoves[sq::fromName("d4")];
    ASSERT_EQ(d4.count, 4);
    EXPECT_EQ(rayOf(d4, 0), sqs({"e5", "f6", "g7", "h8"}));
    EXPECT_EQ(rayOf(d4, 1), sqs({"c5", "b6", "a7"}));
    EXPECT_EQ(rayOf(d4, 2), sqs({"e3", "f2", "g1"}));
    EXPECT_EQ(rayOf(d4, 3), sqs({"c3", "b2", "a1"}));
    // The order differs from d4's: here it is NW, SW, NE, SE, there NE, NW, SE, SW.
    const auto& g4 = Position::bishopMoves[sq::fromName("g4")];
    ASSERT_EQ(g4.count, 4);
    EXPECT_EQ(rayOf(g4, 0), sqs({"f5", "e6", "d7", "c8"}));
    EXPECT_EQ(rayOf(g4, 1), sqs({"f3", "e2", "d1"}));
    EXPECT_EQ(rayOf(g4, 2), sqs({"h5"}));
    EXPECT_EQ(rayOf(g4, 3), sqs({"h3"}));
    const auto& bishopA1 = Position::bishopMoves[sq::fromName("a1")];
    ASSERT_EQ(bishopA1.count, 1);
    EXPECT_EQ(rayOf(bishopA1, 0), sqs({"b2", "c3", "d4", "e5", "f6", "g7", "h8"}));
}

TEST(MoveTables, KingTargetsInCompassOrderEverywhere) {
    for (int s = 0; s < 64; ++s) {
        SCOPED_TRACE(nameOf(s));
        EXPECT_EQ(squaresOf(Position::kingMoves[s]), reachable(s, KING_ORDER));
    }
}

// The twelve squares whose knight targets stand in an order of their own.
const std::map<std::string, std::string> KNIGHT_EXCEPTIONS = {
    {"b3", "a5 c5 d4 d2 c1 a1"}, {"b4", "a6 c6 d5 d3 c2 a2"}, {"b5", "a7 c7 d6 d4 c3 a3"},
    {"b6", "a8 c8 d7 d5 c4 a4"}, {"b7", "d8 d6 c5 a5"},       {"g7", "h5 f5 e6 e8"},
    {"b8", "a6 c6 d7"},          {"c8", "a7 b6 d6 e7"},       {"d8", "b7 c6 e6 f7"},
    {"e8", "c7 d6 f6 g7"},       {"f8", "d7 e6 g6 h7"},       {"g8", "e7 f6 h6"},
};

// Splits at white space and keeps the order; an empty string gives an empty list.
std::vector<int> squaresNamed(const std::string& names) {
    std::istringstream in(names);
    std::vector<int> out;
    for (std::string name; in >> name;) out.push_back(sq::fromName(name));
    return out;
}

// Example b8: the common order would give a6 d7 c6, while the table holds a6 c6 d7. The first loop
// compares the table with whichever order applies; the second guards the exception list itself
// against a mistyped square.
TEST(MoveTables, KnightTargetsInCommonOrderBesideTheTwelveExceptions) {
    for (int s = 0; s < 64; ++s) {
        SCOPED_TRACE(nameOf(s));
        const auto exception = KNIGHT_EXCEPTIONS.find(nameOf(s));
        const std::vector<int> expected = exception == KNIGHT_EXCEPTIONS.end()
                                              ? reachable(s, KNIGHT_ORDER)
                                              : squaresNamed(exception->second);
        EXPECT_EQ(squaresOf(Position::knightMoves[s]), expected);
    }
    // The exceptions hold the same squares, only in another order.
    for (const auto& [name, targets] : KNIGHT_EXCEPTIONS) {
        SCOPED_TRACE(name);
        std::vector<int> expected = reachable(sq::fromName(name), KNIGHT_ORDER),
                         got = squaresNamed(targets);
        // Sorting both sides removes the order, leaving a comparison of the squares alone.
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected);
    }
}

// Ray directions per square, rank 8 first, files a to h.
const std::string ROOK_ORDER[8][8] = {
    /* 8 */ {"E S", "E W S", "E W S", "E W S", "W E S", "W E S", "W E S", "W S"},
    /* 7 */ {"E N S", "E W N S", "E W N S", "E W N S", "W E N S", "W E N S", "W E N S", "W N S"},
    /* 6 */ {"N E S", "N E W S", "N E W S", "N E W S", "N W E S", "N W E S", "N W E S", "N W S"},
    /* 5 */ {"N E S", "N E W S", "N E W S", "N E W S", "N W E S", "N W E S", "N W E S", "N W S"},
    /* 4 */ {"N E S", "N E W S", "N E W S", "N E W S", "N W E S", "N W E S", "N W E S", "N W S"},
    /* 3 */ {"N E S", "N E W S", "N E W S", "N E W S", "N W E S", "N W E S", "N W E S", "N W S"},
    /* 2 */ {"N E S", "N E W S", "N E W S", "N E W S", "N W E S", "N W E S", "N W E S", "N W S"},
    /* 1 */ {"E N", "E W N", "E W N", "E W N", "W E N", "W E N", "W E N", "W N"},
};

// Steps as (ranks, files), the same convention as KING_ORDER and KNIGHT_ORDER.
const std::map<std::string, std::pair<int, int>> COMPASS = {
    {"N", {1, 0}},  {"S", {-1, 0}},  {"E", {0, 1}},   {"W", {0, -1}},
    {"NE", {1, 1}}, {"NW", {1, -1}}, {"SE", {-1, 1}}, {"SW", {-1, -1}},
};

// Every square from the neighbour of s outward to the edge, dr ranks and dc files a step.
std::vector<int> rayFrom(int s, int dr, int dc) {
    // The walk starts one step away, so s itself is not in the ray, and the result is empty if
    // that neighbour is off the board. The step must not be (0, 0), or the loop would never end.
    std::vector<int> out;
    for (int r = s / 8 + dr, c = s % 8 + dc; onBoard(r, c); r += dr, c += dc) {
        out.push_back(8 * r + c);
    }
    return out;
}

std::vector<int> rayFrom(int s, const std::string& name) {
    // at() throws for a name that is not in the map, so a misspelt direction fails the test.
    const auto [dr, dc] = COMPASS.at(name);
    return rayFrom(s, dr, dc);
}

// Walks the direction names and the rays in parallel. The bound is asserted before a ray is read,
// and the final comparison finds rays left over beyond the named ones.
void expectRaysInOrder(const tables::RaySet& set, int s, const std::string& order) {
    std::istringstream in(order);
    int i = 0;
    for (std::string direction; in >> direction; ++i) {
        SCOPED_TRACE(direction);
        ASSERT_LT(i, set.count);
        EXPECT_EQ(rayOf(set, i), rayFrom(s, direction));
    }
    EXPECT_EQ(set.count, i);
}

TEST(MoveTables, RookRaysInTheirOrderOnEverySquare) {
    for (int s = 0; s < 64; ++s) {
        SCOPED_TRACE(nameOf(s));
        // ROOK_ORDER lists rank 8 first while squares count from rank 1, hence the flip: a1 (0)
        // reads row 7, column 0, "E N"; h8 (63) reads row 0, column 7, "W S".
        expectRaysInOrder(Position::rookMoves[s], s, ROOK_ORDER[7 - s / 8][s % 8]);
    }
}

// One ray for each diagonal step that stays on the board, each from that neighbour outward to
// the edge.
TEST(MoveTables, BishopRaysRunFromTheOriginToTheEdgeOnEverySquare) {
    for (int s = 0; s < 64; ++s) {
        SCOPED_TRACE(nameOf(s));
        const tables::RaySet& set = Position::bishopMoves[s];
        // open collects the directions that must have a ray, seen those that do. Their equality at
        // the end catches a missing ray, and the insertion check catches a repeated one.
        std::set<std::pair<int, int>> open, seen;
        for (int dr : {-1, 1}) {
            for (int dc : {-1, 1}) {
                if (onBoard(s / 8 + dr, s % 8 + dc)) open.insert({dr, dc});
            }
        }
        for (int i = 0; i < set.count; ++i) {
            const std::vector<int> ray = rayOf(set, i);
            ASSERT_FALSE(ray.empty());
            // The direction is derived from the first square: from a1 (0), b2 (9) gives dr 1 and
            // dc 1.
            const int dr = ray[0] / 8 - s / 8, dc = ray[0] % 8 - s % 8;
            // Must stop the test before rayFrom is called: a first square equal to the origin
            // would give the step (0, 0) and an endless loop there.
            ASSERT_TRUE(std::abs(dr) == 1 && std::abs(dc) == 1) << "first " << nameOf(ray[0]);
            EXPECT_EQ(ray, rayFrom(s, dr, dc));
            EXPECT_TRUE(seen.insert({dr, dc}).second) << "direction twice, ray " << i;
        }
        EXPECT_EQ(seen, open);
    }
}

// The bishop's ray order follows no rule; each ray is named here by its first square.
TEST(MoveTables, BishopRayOrderOnSquaresOfEachKind) {
    // One square is enough to identify a ray, since every diagonal has its own neighbour of the
    // origin. The remaining squares are covered by the test above.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"b7", "a8 c8 a6 c6"},  // NW NE SW SE
        {"c7", "d8 b8 d6 b6"},  // NE NW SE SW
        {"f7", "e8 g8 g6 e6"},  // NW NE SE SW
        {"b5", "c6 c4 a6 a4"},  // NE SE NW SW
        {"e8", "d7 f7"},       {"d1", "e2 c2"}, {"e1", "d2 f2"}, {"a5", "b6 b4"}, {"h4", "g5 g3"},
    };
    for (const auto& [square, firsts] : cases) {
        SCOPED_TRACE(square);
        const tables::RaySet& set = Position::bishopMoves[sq::fromName(square)];
        std::vector<int> got;
        for (int i = 0; i < set.count; ++i) got.push_back(set.rays[i].squares[0]);
        EXPECT_EQ(got, squaresNamed(firsts));
    }
}

}  // namespace
