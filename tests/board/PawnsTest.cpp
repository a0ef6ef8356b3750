// The pawn-structure cache: slot arithmetic (remainder with the sign of the code), replacement,
// 16-bit scores, and lookups that stay whole while other threads store.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>
#include <vector>

#include "board/Pawns.h"
#include "board/Position.h"

namespace {

constexpr int SIZE = 11;

struct SlotCase {
    int code;
    int slot;
};

TEST(PawnsSlots, EveryCodeHasOneSlotInRange) {
    // Negative codes take the remainder with their own sign, then add the size: an unsigned
    // remainder would put -1 in slot 3 and INT_MIN in slot 2.
    const std::vector<SlotCase> cases = {
        {0, 0},   {5, 5},    {10, 10}, {11, 0},      {16, 5},      {-1, 10},
        {-11, 0}, {-12, 10}, {-5, 6},  {INT_MAX, 1}, {INT_MIN, 9}, {INT_MIN + 1, 10},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.code);
        Pawns pawns(SIZE);
        EXPECT_EQ(pawns.getIndex(c.code), -1);
        pawns.Store(c.code, 17);
        ASSERT_EQ(pawns.getIndex(c.code), c.slot);
        EXPECT_EQ(pawns.getEvaluation(c.slot), 17);
    }
}

TEST(PawnsSlots, NewTableIsEmptyCodeZeroIncluded) {
    Pawns pawns(SIZE);
    for (int code = -30; code <= 30; ++code) EXPECT_EQ(pawns.getIndex(code), -1) << code;
    int score = 0;
    EXPECT_FALSE(pawns.lookup(0, score));

    pawns.Store(0, 0);  // code 0 with score 0 is a real entry, not an empty slot
    EXPECT_EQ(pawns.getIndex(0), 0);
    EXPECT_EQ(pawns.getEvaluation(0), 0);
    pawns.Store(0, 17);
    EXPECT_EQ(pawns.getIndex(0), 0);
    EXPECT_EQ(pawns.getEvaluation(0), 17);
}

TEST(PawnsReplacement, SharedSlotKeepsOnlyTheLastCode) {
    Pawns pawns(SIZE);
    pawns.Store(5, 10);
    pawns.Store(5 + SIZE, -20);
    EXPECT_EQ(pawns.getIndex(5), -1);
    ASSERT_EQ(pawns.getIndex(5 + SIZE), 5);
    EXPECT_EQ(pawns.getEvaluation(5), -20);

    pawns.Store(-6, 33);  // -6 % 11 + 11 = 5 as well
    EXPECT_EQ(pawns.getIndex(5 + SIZE), -1);
    EXPECT_EQ(pawns.getIndex(-6), 5);

    pawns.Store(-6, 34);
    ASSERT_EQ(pawns.getIndex(-6), 5);
    EXPECT_EQ(pawns.getEvaluation(5), 34);
    EXPECT_EQ(pawns.getIndex(4), -1);  // neighbours untouched: no probing
    EXPECT_EQ(pawns.getIndex(6), -1);
}

TEST(PawnsReplacement, ScoresKeepTheirLow16BitsSigned) {
    const std::vector<std::pair<int, int>> cases = {
        {32767, 32767},          {-32768, -32768}, {40000, 40000 - 65536},
        {-40000, 65536 - 40000}, {65536 + 3, 3},   {-1, -1},
    };
    Pawns pawns(SIZE);
    for (const auto& [stored, read] : cases) {
        SCOPED_TRACE(stored);
        pawns.Store(7, stored);
        ASSERT_EQ(pawns.getIndex(7), 7);
        EXPECT_EQ(pawns.getEvaluation(7), read);
        int score = 0;
        ASSERT_TRUE(pawns.lookup(7, score));
        EXPECT_EQ(score, read);
    }
}

TEST(PawnsLookup, ScoreComesFromTheReadThatMatched) {
    Pawns pawns(SIZE);
    pawns.Store(3, 30);
    ASSERT_EQ(pawns.getIndex(3), 3);
    pawns.Store(3 + SIZE, 99);  // evicts code 3 between the two steps
    EXPECT_EQ(pawns.getEvaluation(3), 30);

    // A lookup in another table in between does not leak into this one.
    Pawns other(SIZE);
    other.Store(3, -7);
    ASSERT_EQ(pawns.getIndex(3 + SIZE), 3);
    ASSERT_EQ(other.getIndex(3), 3);
    EXPECT_EQ(pawns.getEvaluation(3), 99);
    EXPECT_EQ(other.getEvaluation(3), -7);

    EXPECT_EQ(pawns.getIndex(4), -1);
    EXPECT_EQ(pawns.getEvaluation(-1), 0);  // a miss's -1 reads nothing
}

// The program's cache is never emptied; these four codes stay in it for the rest of the process.
TEST(PawnsLookup, ProgramTableSlotsCodesByItsSize) {
    constexpr int PROGRAM_SIZE = Position::MAX_HASH_SIZE;
    Pawns& pawns = Position::pawns;
    const int h = 1000003;
    pawns.Store(h, 11);
    pawns.Store(h + 1, 12);
    pawns.Store(-1, 13);
    EXPECT_EQ(pawns.getIndex(h), h);
    EXPECT_EQ(pawns.getIndex(h + 1), h + 1);
    ASSERT_EQ(pawns.getIndex(-1), PROGRAM_SIZE - 1);
    EXPECT_EQ(pawns.getEvaluation(PROGRAM_SIZE - 1), 13);
    // h + size shares h's slot and takes it over; its neighbour keeps its own.
    pawns.Store(h + PROGRAM_SIZE, 14);
    EXPECT_EQ(pawns.getIndex(h), -1);
    ASSERT_EQ(pawns.getIndex(h + PROGRAM_SIZE), h);
    EXPECT_EQ(pawns.getEvaluation(h), 14);
    EXPECT_EQ(pawns.getIndex(h + 1), h + 1);
}

// The score a code is stored with, so any hit can be checked; codes k * SIZE + slot collide.
int scoreFor(int code) { return (code * 37) % 20000 - 10000; }

TEST(PawnsConcurrent, HitsAlwaysCarryTheirOwnScore) {
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 20000;
    constexpr int CODES = 8 * SIZE;  // eight codes per slot, negative ones included
    Pawns pawns(SIZE);
    std::atomic<int> hits{0}, wrong{0};

    auto work = [&](int seed) {
        unsigned state = 12345u + static_cast<unsigned>(seed) * 7919u;
        for (int i = 0; i < ROUNDS; ++i) {
            state = state * 1103515245u + 12345u;
            const int code = static_cast<int>((state >> 8) % CODES) - CODES / 2;
            if ((state >> 4) % 3 == 0) {
                pawns.Store(code, scoreFor(code));
                continue;
            }
            int score = 0;
            const int slot = pawns.getIndex(code);
            if (slot >= 0) {
                hits.fetch_add(1, std::memory_order_relaxed);
                if (pawns.getEvaluation(slot) != scoreFor(code)) wrong.fetch_add(1);
            }
            if (pawns.lookup(code, score) && score != scoreFor(code)) wrong.fetch_add(1);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) threads.emplace_back(work, t);
    for (std::thread& t : threads) t.join();

    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(hits.load(), 0);
}

}  // namespace
