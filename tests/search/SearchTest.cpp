// The search object and its thread: construction, start copying the position, stop requests at
// every stage, joins with and without a time-out, searches nobody waits for, several searches
// sharing the table at once, reproducible node counts and no allocation in the node search.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <sstream>
#include <thread>
#include <vector>

#include "search/Output.h"
#include "search/Search.h"
#include "tests/search/SearchTestAccess.h"

namespace {
std::atomic<bool> countingAllocations{false};
std::atomic<long> allocations{0};
}  // namespace

// Counts allocations while a test asks for it; malloc and free underneath, so sanitizers see
// matching pairs (the compiler cannot tell that these are the replaced operators).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (countingAllocations.load(std::memory_order_relaxed)) allocations.fetch_add(1);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using A = SearchTestAccess;
const std::string MATE_IN_ONE = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
const std::string MIDDLE_GAME =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
constexpr int DEEP = 40;  // far more than any test waits for

// Captures the report lines and starts from an empty table and game history. Every test of it
// runs search threads.
class SearchConcurrent : public ::testing::Test {
protected:
    void SetUp() override {
        Search::clearTT();
        Search::resetNumberOfElements();
        Output::setStream(&out);
    }
    void TearDown() override {
        Search::stopAll();
        Search::waitForAll();
        Output::setStream(nullptr);
    }
    std::ostringstream out;
};

TEST(SearchObject, NewObjectIsEmptyAndNamedWithItsWindow) {
    Position p;
    auto s = Search::create(p, -30000, 30000, 4, "1", 0, false, false, true);
    EXPECT_EQ(s->getThreadName(), "1 (-30000, 30000)");
    EXPECT_FALSE(s->getLastRunFinished());
    EXPECT_EQ(s->getBestMove(), 0);
    EXPECT_EQ(s->getBestValue(), 0);
    EXPECT_EQ(s->getNumberOfNodes(), 0);
    for (int d = 0; d < Search::MAX_DEPTH; ++d) {
        for (int i = 0; i < Search::MAX_NUMBER_OF_MOVES; ++i) {
            ASSERT_EQ(A::pv(*s, d)[i], 0);
            ASSERT_EQ(A::moves(*s, d)[i], 0);
        }
        ASSERT_EQ(A::ply(*s, d).numberOfWhitePieces, 0);
        ASSERT_EQ(A::ply(*s, d).pawnToCapture, -1);
    }
    EXPECT_EQ(Search::create(p, 5, 30000, 1, "2", 0, true, true, false)->getThreadName(),
              "2 (5, 30000)");
    EXPECT_EQ(Search::create(p, -60, -20, 1, "x", 0, true, true, false)->getThreadName(),
              "x (-60, -20)");
}

TEST_F(SearchConcurrent, FinishedRunPublishesMoveValueAndOneLine) {
    Position p = boards::toMove(MATE_IN_ONE);
    auto s = searching::make(p, 2);
    s->start();
    s->join();
    ASSERT_TRUE(s->getLastRunFinished());
    EXPECT_EQ(s->getBestMove(), searching::move("d1d8"));
    EXPECT_EQ(s->getBestValue(), 20098);
    // A stop request after the end changes nothing.
    s->stopIt();
    EXPECT_TRUE(s->getLastRunFinished());
    EXPECT_EQ(s->getBestValue(), 20098);
    const std::string line = out.str();
    EXPECT_EQ(line.rfind("Thread: 1 (-30000, 30000), depth: 2, eval: 20098, time: ", 0), 0u)
        << line;
    EXPECT_NE(line.find(", pv: d1d8 checkmate\n"), std::string::npos) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
}

TEST_F(SearchConcurrent, StartCopiesThePositionSoTheCallerMayChangeIt) {
    Position p = boards::toMove(MATE_IN_ONE);
    auto s = searching::make(p, 2);
    s->start();
    p.setBoard(false, false, false, false, -1);  // the caller's board is gone at once
    s->join();
    EXPECT_EQ(s->getBestValue(), 20098);
}

TEST_F(SearchConcurrent, StopBeforeStartPublishesNothing) {
    Position p = boards::toMove(MIDDLE_GAME);
    auto s = searching::make(p, DEEP);
    s->stopIt();
    s->start();
    s->join();
    EXPECT_FALSE(s->getLastRunFinished());
    EXPECT_EQ(s->getBestMove(), 0);
    EXPECT_EQ(s->getBestValue(), 0);
    EXPECT_EQ(s->getNumberOfNodes(), 0);
    EXPECT_EQ(out.str(), "");
}

TEST_F(SearchConcurrent, StopDuringTheRunEndsItSoonWithoutResults) {
    Position p = boards::toMove(MIDDLE_GAME);
    auto s = searching::make(p, DEEP);
    s->start();
    EXPECT_FALSE(s->join(30));  // still searching
    s->stopIt();
    EXPECT_TRUE(s->join(10000));
    EXPECT_FALSE(s->getLastRunFinished());
    EXPECT_EQ(s->getBestMove(), 0);
    EXPECT_EQ(s->getBestValue(), 0);
    EXPECT_GT(s->getNumberOfNodes(), 0);
    EXPECT_EQ(out.str(), "");
}

TEST_F(SearchConcurrent, JoinReturnsAtOnceForASearchNeverStarted) {
    Position p;
    auto s = searching::make(p);
    s->join();
    EXPECT_TRUE(s->join(0));
}

TEST_F(SearchConcurrent, SearchNobodyHoldsRunsOnUntilStoppedAndWaitedFor) {
    Position p = boards::toMove(MIDDLE_GAME);
    std::weak_ptr<Search> watch;
    {
        auto s = searching::make(p, DEEP);
        watch = s;
        s->start();
    }
    EXPECT_FALSE(watch.expired());  // alive while its thread runs
    Search::stopAll();
    Search::waitForAll();
    EXPECT_TRUE(watch.expired());  // and released once it has ended
}

TEST_F(SearchConcurrent, EndedSearchesLeaveTheRegistry) {
    Position p = boards::toMove(MATE_IN_ONE);
    std::weak_ptr<Search> first;
    for (int i = 0; i < 20; ++i) {
        auto s = searching::make(p, 1);
        if (i == 0) first = s;
        s->start();
        s->join();
    }
    EXPECT_TRUE(first.expired());
}

TEST_F(SearchConcurrent, SameSearchTwiceCountsTheSameNodes) {
    Position p = boards::toMove(MIDDLE_GAME);
    std::int64_t counts[2];
    int values[2];
    for (int run = 0; run < 2; ++run) {
        Search::clearTT();
        auto s = searching::make(p, 2);
        s->start();
        s->join();
        counts[run] = s->getNumberOfNodes();
        values[run] = s->getBestValue();
    }
    EXPECT_EQ(counts[0], counts[1]);
    EXPECT_EQ(values[0], values[1]);
}

TEST(NodeSearch, AllocatesNothing) {
    Search::clearTT();
    Position p = boards::toMove(MIDDLE_GAME);
    auto s = searching::make(p, 3);
    A::ply(*s, 0).copyPosition(p);
    allocations.store(0);
    countingAllocations.store(true);
    int value = A::alphaBeta(*s, -Search::INFINITY, Search::INFINITY, 3, 0, false);
    countingAllocations.store(false);
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_GT(A::nodes(*s), 1000);
    EXPECT_NE(value, 0);
}

// Searches of one turn and pondering searches run together on the one table while the main
// thread empties it, as at the end of a turn.
TEST_F(SearchConcurrent, ConcurrentSearchesShareTheTable) {
    const std::vector<std::string> boardsToSearch = {
        MIDDLE_GAME, boards::START, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 4 4"};
    std::vector<Position> positions;
    for (const auto& b : boardsToSearch) positions.push_back(boards::toMove(b));
    std::vector<std::shared_ptr<Search>> searches;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        searches.push_back(Search::create(positions[i], -Search::INFINITY, Search::INFINITY, 3,
                                          std::to_string(i), Search::now(), true, true, true));
    }
    for (auto& s : searches) s->start();
    Search::clearTT();
    for (auto& s : searches) s->join();
    for (auto& s : searches) {
        EXPECT_TRUE(s->getLastRunFinished());
        EXPECT_GT(s->getBestMove(), 0);
    }
    // A stopped search left running while the table is emptied under it.
    auto pondering = searching::make(positions[0], DEEP);
    pondering->start();
    for (int i = 0; i < 5; ++i) {
        Search::clearTT();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pondering->stopIt();
    pondering.reset();
    Search::waitForAll();
    const std::string lines = out.str();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 4) << lines;
}

TEST_F(SearchConcurrent, StopsFromAnotherThreadWhileSearchesRun) {
    Position p = boards::toMove(MIDDLE_GAME);
    std::vector<std::shared_ptr<Search>> searches;
    for (int i = 0; i < 3; ++i) searches.push_back(searching::make(p, DEEP, true, false));
    for (auto& s : searches) s->start();
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (auto& s : searches) s->stopIt();
    });
    for (auto& s : searches) EXPECT_TRUE(s->join(10000));
    stopper.join();
    for (auto& s : searches) EXPECT_FALSE(s->getLastRunFinished());
}

}  // namespace
