// The transposition table's slot and replacement rules, whole-entry lookups under concurrent
// stores and clears, and the game history of hash codes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "search/Search.h"
#include "search/Transposition.h"
#include "tests/search/SearchTestAccess.h"

namespace {

using T = Transposition;
constexpr int SIZE = 1009;
constexpr std::int16_t E2E4 = movecode::of(sq::E2, sq::E4);
constexpr std::int16_t LARGEST_MOVE = movecode::of(sq::H8, sq::H8);

// Codes 0 and -1 are the ones a blank slot could most easily match by accident, so they must miss
// in a new table and again after a clear.
TEST(Transposition, NewAndClearedTablesMissEveryCode) {
    T table(SIZE);
    for (int code : {0, 1, -1, 7, SIZE, 123456789}) EXPECT_EQ(table.getIndex(code), -1) << code;
    table.Store(0, 3, 25, T::EXACT_VALUE, E2E4);
    table.Store(-1, 3, 25, T::LOWER_BOUND, E2E4);
    EXPECT_EQ(table.getIndex(0), 0);
    table.clear();
    EXPECT_EQ(table.getIndex(0), -1);
    EXPECT_EQ(table.getIndex(-1), -1);
    // The table takes stores again after a clear.
    table.Store(0, 1, -7, T::UPPER_BOUND, 0);
    EXPECT_EQ(table.lookup(0).merit, -7);
}

TEST(Transposition, StoredEntryReadsBackWhole) {
    T table(SIZE);
    const int h = 123456;
    table.Store(h, 3, 25, T::EXACT_VALUE, E2E4);
    int index = table.getIndex(h);
    ASSERT_EQ(index, h % SIZE);
    EXPECT_EQ(table.getHeight(index), 3);
    EXPECT_EQ(table.getMerit(index), 25);
    EXPECT_EQ(table.getFlag(index), T::EXACT_VALUE);
    EXPECT_EQ(table.getBestMove(index), E2E4);

    // Mate scores and negative values keep their sign; the largest move code keeps its 12 bits.
    table.Store(h + 1, 9, -20098, T::UPPER_BOUND, LARGEST_MOVE);
    T::Entry entry = table.lookup(h + 1);
    EXPECT_EQ(entry.merit, -20098);
    EXPECT_EQ(entry.height, 9);
    EXPECT_EQ(entry.flag, T::UPPER_BOUND);
    EXPECT_EQ(entry.bestMove, LARGEST_MOVE);
}

// Two stores under one code, the second with another depth or flag; `replaced` tells whether the
// second one is expected to stand.
struct Replacement {
    const char* name;
    int firstDepth;
    std::int8_t firstFlag;
    int secondDepth;
    std::int8_t secondFlag;
    bool replaced;
};

class TranspositionReplacement : public ::testing::TestWithParam<Replacement> {};

// The cases amount to this rule: a deeper store wins, a shallower one loses, and at equal depth
// the newcomer wins unless the held entry is exact. Merit and move differ between the stores, so
// the checks also catch an entry put together from both.
TEST_P(TranspositionReplacement, DeeperWinsAndExactHoldsItsDepth) {
    const Replacement& c = GetParam();
    T table(SIZE);
    table.Store(42, c.firstDepth, 10, c.firstFlag, 1);
    table.Store(42, c.secondDepth, 20, c.secondFlag, 2);
    T::Entry entry = table.lookup(42);
    EXPECT_EQ(entry.merit, c.replaced ? 20 : 10);
    EXPECT_EQ(entry.bestMove, c.replaced ? 2 : 1);
    EXPECT_EQ(entry.height, c.replaced ? c.secondDepth : c.firstDepth);
    EXPECT_EQ(entry.flag, c.replaced ? c.secondFlag : c.firstFlag);
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranspositionReplacement,
    ::testing::ValuesIn(std::vector<Replacement>{
        {"ExactKeptByEqualLowerBound", 3, T::EXACT_VALUE, 3, T::LOWER_BOUND, false},
        {"ExactKeptByEqualExact", 3, T::EXACT_VALUE, 3, T::EXACT_VALUE, false},
        {"ExactReplacedByDeeper", 3, T::EXACT_VALUE, 4, T::LOWER_BOUND, true},
        {"UpperReplacedByEqualExact", 3, T::UPPER_BOUND, 3, T::EXACT_VALUE, true},
        {"UpperReplacedByEqualLower", 3, T::UPPER_BOUND, 3, T::LOWER_BOUND, true},
        {"LowerReplacedByEqualUpper", 3, T::LOWER_BOUND, 3, T::UPPER_BOUND, true},
        {"BoundKeptByShallower", 3, T::LOWER_BOUND, 2, T::EXACT_VALUE, false},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// Codes 7 and 1016 both fall on slot 7. The depth rule holds across codes too: depth 4 cannot push
// out depth 5, but depth 6 can. The loser then reads as a miss, not as the other code's entry.
TEST(Transposition, CodesSharingASlotShutEachOtherOut) {
    T table(SIZE);
    table.Store(7, 5, 100, T::EXACT_VALUE, 1);
    table.Store(7 + SIZE, 4, 200, T::EXACT_VALUE, 2);
    EXPECT_EQ(table.getIndex(7), 7);
    EXPECT_EQ(table.getIndex(7 + SIZE), -1);
    // A deeper store of the other code takes the slot over.
    table.Store(7 + SIZE, 6, 200, T::UPPER_BOUND, 2);
    EXPECT_EQ(table.getIndex(7), -1);
    EXPECT_EQ(table.getIndex(7 + SIZE), 7);
}

// The remainder of a negative number is negative or zero in C++, so the size is added to negative
// ones: -1 gives 1008. A remainder of 0 must stay 0, because adding the size there would point
// past the last slot.
TEST(Transposition, NegativeCodesCountFromTheEnd) {
    T table(SIZE);
    EXPECT_EQ(table.slotOf(-1), SIZE - 1);
    EXPECT_EQ(table.slotOf(-SIZE), 0);
    // The smallest int, written as a difference because its positive counterpart does not fit an
    // int. Its remainder is -696, which gives slot 313.
    EXPECT_EQ(table.slotOf(-2147483647 - 1), (-2147483647 - 1) % SIZE + SIZE);
    table.Store(-1, 2, 5, T::LOWER_BOUND, 3);
    EXPECT_EQ(table.getIndex(-1), SIZE - 1);
    EXPECT_EQ(table.getIndex(SIZE - 1), -1);  // same slot, other code
}

// Depths wrap when stored in eight signed bits, and the wrapped value is what the replacement rule
// compares.
TEST(Transposition, HeightIsEightBitsSigned) {
    T table(SIZE);
    // 128 reads as -128, below even an empty slot's -1: nothing is stored.
    table.Store(5, 128, 1, T::EXACT_VALUE, 1);
    EXPECT_EQ(table.getIndex(5), -1);
    // 255 reads as -1, equal to the empty height, and an empty slot is not exact.
    table.Store(5, 255, 1, T::LOWER_BOUND, 1);
    T::Entry entry = table.lookup(5);
    // The entry counts as found although its height equals that of an empty slot, so height alone
    // cannot tell whether a slot is in use.
    EXPECT_EQ(entry.index, 5);
    EXPECT_EQ(entry.height, -1);
    // 131 reads as -125.
    table.Store(6, 3, 1, T::UPPER_BOUND, 1);
    table.Store(6, 131, 2, T::UPPER_BOUND, 2);
    // The second store loses because -125 is below the held 3, although 131 was passed.
    EXPECT_EQ(table.lookup(6).merit, 1);
}

TEST(Transposition, GettersAnswerForTheSlotTheyAreGiven) {
    T table(SIZE);
    table.Store(1, 3, 25, T::EXACT_VALUE, E2E4);
    table.Store(2, 7, -40, T::LOWER_BOUND, 12);
    ASSERT_EQ(table.getIndex(1), 1);
    ASSERT_EQ(table.getIndex(2), 2);
    EXPECT_EQ(table.getHeight(1), 3);
    EXPECT_EQ(table.getMerit(1), 25);
    EXPECT_EQ(table.getFlag(1), T::EXACT_VALUE);
    EXPECT_EQ(table.getBestMove(1), E2E4);
    EXPECT_EQ(table.getHeight(2), 7);
    EXPECT_EQ(table.getMerit(2), -40);
    EXPECT_EQ(table.getFlag(2), T::LOWER_BOUND);
    EXPECT_EQ(table.getBestMove(2), 12);
}

TEST(Transposition, GettersOfTheLastReadSlotKeepThatRead) {
    T table(SIZE);
    table.Store(3, 3, 30, T::EXACT_VALUE, 1);
    ASSERT_EQ(table.getIndex(3), 3);
    table.Store(3 + SIZE, 4, 99, T::UPPER_BOUND, 2);  // evicts code 3 between the two steps
    EXPECT_EQ(table.getHeight(3), 3);
    EXPECT_EQ(table.getMerit(3), 30);
    EXPECT_EQ(table.getFlag(3), T::EXACT_VALUE);
    EXPECT_EQ(table.getBestMove(3), 1);

    // A read in another table is not this table's last read: the slot is read as it stands.
    T other(SIZE);
    other.Store(3, 1, -7, T::LOWER_BOUND, 5);
    ASSERT_EQ(other.getIndex(3), 3);
    EXPECT_EQ(table.getMerit(3), 99);
    EXPECT_EQ(other.getMerit(3), -7);
    table.clear();
    EXPECT_EQ(table.getFlag(3), T::NO_VALUE);
    EXPECT_EQ(table.getHeight(3), -1);

    // The -1 of a miss reads as an empty slot.
    ASSERT_EQ(table.getIndex(4), -1);
    EXPECT_EQ(table.getHeight(-1), -1);
    EXPECT_EQ(table.getMerit(-1), 0);
    EXPECT_EQ(table.getFlag(-1), T::NO_VALUE);
    EXPECT_EQ(table.getBestMove(-1), 0);
}

TEST(Transposition, ProgramTableSlotsCodesByItsSize) {
    constexpr int PROGRAM_SIZE = Search::MAX_TT_SIZE;
    T& table = Search::tt;
    Search::clearTT();
    const int h = 4321;
    table.Store(h, 5, 10, T::EXACT_VALUE, 1);
    table.Store(h + 1, 5, 20, T::EXACT_VALUE, 2);
    table.Store(-1, 5, 30, T::EXACT_VALUE, 3);
    EXPECT_EQ(table.getIndex(h), h);
    EXPECT_EQ(table.getIndex(h + 1), h + 1);
    EXPECT_EQ(table.getIndex(-1), PROGRAM_SIZE - 1);
    // h + size shares h's slot: blocked by the deeper entry, then taking the slot over.
    table.Store(h + PROGRAM_SIZE, 4, 40, T::EXACT_VALUE, 4);
    EXPECT_EQ(table.getIndex(h + PROGRAM_SIZE), -1);
    table.Store(h + PROGRAM_SIZE, 6, 40, T::EXACT_VALUE, 4);
    EXPECT_EQ(table.getIndex(h + PROGRAM_SIZE), h);
    EXPECT_EQ(table.getIndex(h), -1);
    EXPECT_EQ(table.getIndex(h + 1), h + 1);
    EXPECT_EQ(table.getIndex(PROGRAM_SIZE - 1), -1);  // the last slot holds -1
    Search::clearTT();
}

// Every value a store writes is derived from its code and depth, so a lookup that mixed two
// stores would show up as an inconsistent entry.
int meritOf(int code, int depth) { return (code * 7 + depth * 13) % 30000; }
// The mask keeps the result between 0 and 4095 for negative codes as well: code -32 at depth 1
// gives -31, which masks to 4065.
std::int16_t moveOf(int code, int depth) {
    return static_cast<std::int16_t>((code ^ depth) & 4095);
}

// Two writers and two readers share the table. A reader recomputes merit and move from the code it
// asked for and the height it got back, so fields from two different stores do not fit together.
TEST(TranspositionConcurrent, LookupsSeeWholeEntriesWhileOthersStoreAndClear) {
    T table(64);  // one slot per code below, rewritten all the time
    std::atomic<bool> done{false};
    std::atomic<int> mixtures{0};
    std::atomic<long> hits{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < 200000; ++i) {
                // Since 31 and 64 have no common factor, i * 31 visits all 64 codes from -32 to 31
                // before repeating.
                int code = (i * 31 + w) % 64 - 32;
                // Depths stay within 1 to 60, so they survive the eight-bit height unchanged and
                // the readers can rely on it.
                int depth = 1 + (i + w) % 60;
                table.Store(code, depth, meritOf(code, depth), static_cast<std::int8_t>(i % 3),
                            moveOf(code, depth));
                // Clearing lets shallow stores in again after deep ones have taken the slots, and
                // it also sets clears against running lookups.
                if (i % 20000 == 0) table.clear();
            }
        });
    }
    for (int r = 0; r < 2; ++r) {
        threads.emplace_back([&, r] {
            while (!done.load()) {
                // One reader takes the even codes and the other the odd ones.
                for (int code = -32 + r; code < 32; code += 2) {
                    T::Entry e = table.lookup(code);
                    // A miss is normal, for example just after a clear.
                    if (e.index < 0) continue;
                    hits.fetch_add(1, std::memory_order_relaxed);
                    if (e.merit != meritOf(code, e.height) ||
                        e.bestMove != moveOf(code, e.height)) {
                        mixtures.fetch_add(1);
                    }
                }
            }
        });
    }
    // The writers come first in the vector. They must be finished before `done` is set, and the
    // readers loop until it is, so joining a reader earlier would hang.
    threads[0].join();
    threads[1].join();
    done.store(true);
    threads[2].join();
    threads[3].join();
    EXPECT_EQ(mixtures.load(), 0);
    // Without a single hit the check for mixtures would pass while having tested nothing.
    EXPECT_GT(hits.load(), 0);
}

TEST(TranspositionConcurrent, StoresIntoOneSlotNeverMakeItsNeighbourMiss) {
    T table(SIZE);  // slots 0 to 5 share the table's first cache line
    constexpr int NEIGHBOUR = 4;
    constexpr int LOOKUPS = 2000000;
    table.Store(NEIGHBOUR, 3, 25, T::EXACT_VALUE, E2E4);
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // An equally deep bound gives way every time: each store rewrites slot 0.
        for (int i = 0; !done.load(std::memory_order_relaxed); ++i) {
            table.Store(0, 5, i % 1000, T::UPPER_BOUND, static_cast<std::int16_t>(i % 4096));
            started.store(true, std::memory_order_relaxed);
        }
    });
    for (long spin = 0; !started.load() && spin < 100000000; ++spin) std::this_thread::yield();
    int misses = 0;
    int wrong = 0;
    for (int i = 0; i < LOOKUPS; ++i) {
        const T::Entry e = table.lookup(NEIGHBOUR);
        if (e.index != NEIGHBOUR) {
            ++misses;
        } else if (e.height != 3 || e.merit != 25 || e.bestMove != E2E4) {
            ++wrong;
        }
    }
    done.store(true);
    writer.join();
    EXPECT_EQ(misses, 0);
    EXPECT_EQ(wrong, 0);
}

// The game history is static: every test starts and ends with an empty one.
class GameHistory : public ::testing::Test {
protected:
    void SetUp() override { Search::resetNumberOfElements(); }
    void TearDown() override { Search::resetNumberOfElements(); }
};

TEST_F(GameHistory, StoredCodesRepeatUntilReset) {
    // Code 0 is asked for before any store and again after two, so unused places that hold zero
    // must not count as stored.
    EXPECT_FALSE(Search::checkRepetition(0));
    Search::storeHashCode(11);
    Search::storeHashCode(-22);
    EXPECT_TRUE(Search::checkRepetition(11));
    EXPECT_TRUE(Search::checkRepetition(-22));
    EXPECT_FALSE(Search::checkRepetition(0));
    EXPECT_FALSE(Search::checkRepetition(33));
    Search::resetNumberOfElements();
    EXPECT_FALSE(Search::checkRepetition(11));
    EXPECT_FALSE(Search::checkRepetition(-22));
}

// Once the history is full, new codes overwrite from its start: 5001 and 5002 take the places of 1
// and 2, code 3 survives and the count stays at its maximum.
TEST_F(GameHistory, FullHistoryLetsTheOldestGiveWay) {
    for (int code = 1; code <= Search::NUMBER_OF_ELEMENTS; ++code) Search::storeHashCode(code);
    EXPECT_EQ(SearchTestAccess::historyCount(), Search::NUMBER_OF_ELEMENTS);
    Search::storeHashCode(5001);
    Search::storeHashCode(5002);
    EXPECT_EQ(SearchTestAccess::historyCount(), Search::NUMBER_OF_ELEMENTS);
    EXPECT_TRUE(Search::checkRepetition(5001));
    EXPECT_TRUE(Search::checkRepetition(5002));
    EXPECT_FALSE(Search::checkRepetition(1));
    EXPECT_FALSE(Search::checkRepetition(2));
    EXPECT_TRUE(Search::checkRepetition(3));
    EXPECT_TRUE(Search::checkRepetition(Search::NUMBER_OF_ELEMENTS));
    // After a reset the history fills from its start again.
    Search::resetNumberOfElements();
    Search::storeHashCode(7);
    EXPECT_TRUE(Search::checkRepetition(7));
    EXPECT_FALSE(Search::checkRepetition(5001));
}

TEST(GameHistoryConcurrent, ReadersNeverSeeCodesOutsideTheHistory) {
    Search::resetNumberOfElements();
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
        while (!done.load()) {
            // Never stored; stale entries past the count must not be read either.
            if (Search::checkRepetition(-1)) wrong.fetch_add(1);
            Search::checkRepetition(100);
        }
    });
    for (int round = 0; round < 300; ++round) {
        for (int code = 0; code < Search::NUMBER_OF_ELEMENTS + 200; ++code) {
            Search::storeHashCode(code);
        }
        Search::resetNumberOfElements();
    }
    done.store(true);
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
