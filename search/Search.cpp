// The search object and its thread: construction, start, stop, results, the report line, the
// game history, and the registry that keeps every started search alive until its thread ends
// and lets the program wait for all of them.
#include "search/Search.h"

#include <chrono>
#include <vector>

#include "search/Output.h"

Transposition Search::tt(Search::MAX_TT_SIZE);
std::array<std::atomic<int>, Search::NUMBER_OF_ELEMENTS> Search::positionsHashCodes{};
std::atomic<int> Search::numberOfElements{0};
int Search::oldestElement = 0;

namespace {

// Searches whose thread was started and not yet joined. Holding them here keeps each object
// alive until its thread has ended, whoever else still refers to it.
std::mutex registryLock;
std::vector<std::shared_ptr<Search>> registry;

// A program that returns from main without waiting still joins its searches (stopped first)
// rather than destroying running threads.
struct LastJoin final {
    ~LastJoin() {
        Search::stopAll();
        Search::waitForAll();
    }
} lastJoin;

}  // namespace

std::shared_ptr<Search> Search::create(const Position& p, int alpha, int beta, int maxDepth,
                                       const std::string& threadName, std::int64_t startTime,
                                       bool xboard, bool post, bool computerWhite) {
    return std::make_shared<Search>(Key{}, p, alpha, beta, maxDepth, threadName, startTime, xboard,
                                    post, computerWhite);
}

Search::Search(Key, const Position& p, int alpha, int beta, int maxDepth,
               const std::string& threadName, std::int64_t startTime, bool xboard, bool post,
               bool computerWhite)
    : p(&p),
      alpha(alpha),
      beta(beta),
      maxDepth(maxDepth),
      threadName(threadName + " (" + std::to_string(alpha) + ", " + std::to_string(beta) + ")"),
      startTime(startTime),
      xboard(xboard),
      post(post),
      computerWhite(computerWhite) {}

Search::~Search() = default;

std::int64_t Search::now() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Search::start() {
    std::lock_guard<std::mutex> guard(registryLock);
    {
        std::lock_guard<std::mutex> endGuard(endLock);
        if (started) return;  // one run per object
    }
    ps[0].copyPosition(*p);
    p = nullptr;
    // Ended searches leave the registry here, so it does not grow over a game.
    std::erase_if(registry, [](const std::shared_ptr<Search>& search) {
        if (!search->hasEnded()) return false;
        search->thread.join();
        return true;
    });
    thread = std::thread(&Search::threadBody, this);
    registry.push_back(shared_from_this());
    std::lock_guard<std::mutex> endGuard(endLock);
    started = true;
}

bool Search::hasEnded() const {
    std::lock_guard<std::mutex> guard(endLock);
    return ended;
}

void Search::threadBody() {
    try {
        run();
    } catch (...) {
        // A run that does not end normally publishes nothing more; the thread must still end.
    }
    std::lock_guard<std::mutex> guard(endLock);
    ended = true;
    endSignal.notify_all();
}

void Search::run() {
    int value = FAlphaBeta(alpha, beta, maxDepth, 0, false);
    if (stopped()) return;
    bestMove = pv[0][0];
    bestValue = value;
    lastRunFinished.store(true, std::memory_order_release);
    std::int64_t usedTime = now() - startTime;
    if (!xboard || post) Output::write(reportLine(value, usedTime));
}

void Search::join() {
    std::unique_lock<std::mutex> guard(endLock);
    endSignal.wait(guard, [this] { return !started || ended; });
}

bool Search::join(std::int64_t milliseconds) {
    std::unique_lock<std::mutex> guard(endLock);
    return endSignal.wait_for(guard, std::chrono::milliseconds(milliseconds),
                              [this] { return !started || ended; });
}

std::string Search::reportLine(int value, std::int64_t usedTime) const {
    std::string line;
    if (xboard) {
        line.append(std::to_string(maxDepth)).append(" ").append(std::to_string(value));
        line.append(" ").append(std::to_string(usedTime / 10));
        line.append(" ").append(std::to_string(numberOfNodes)).append(" T:").append(threadName);
    } else {
        line.append("Thread: ").append(threadName);
        line.append(", depth: ").append(std::to_string(maxDepth));
        line.append(", eval: ").append(std::to_string(value));
        line.append(", time: ").append(std::to_string(usedTime)).append("ms");
        line.append(", nodes: ").append(std::to_string(numberOfNodes)).append(", pv:");
    }
    // Moves alternate sides; each is named in real orientation.
    int i = 0;
    for (; i < MAX_NUMBER_OF_MOVES && pv[0][i] > 0; ++i) {
        bool moveOfWhite = computerWhite == (i % 2 == 0);
        line.append(" ").append(Position::moveToString(pv[0][i], moveOfWhite));
    }
    if (i < MAX_NUMBER_OF_MOVES && pv[0][i] < 0) {
        line.append(" ").append(Position::moveToString(pv[0][i], true));
    }
    return line.append("\n");
}

void Search::storeHashCode(int hashCode) {
    int count = numberOfElements.load(std::memory_order_relaxed);
    if (count < NUMBER_OF_ELEMENTS) {
        // The entry is in place before the count that covers it is published.
        positionsHashCodes[count].store(hashCode, std::memory_order_relaxed);
        numberOfElements.store(count + 1, std::memory_order_release);
        return;
    }
    positionsHashCodes[oldestElement].store(hashCode, std::memory_order_relaxed);
    oldestElement = (oldestElement + 1) % NUMBER_OF_ELEMENTS;
}

bool Search::checkRepetition(int hashCode) {
    for (int i = numberOfElements.load(std::memory_order_acquire) - 1; i >= 0; --i) {
        if (positionsHashCodes[i].load(std::memory_order_relaxed) == hashCode) return true;
    }
    return false;
}

void Search::resetNumberOfElements() {
    numberOfElements.store(0, std::memory_order_release);
    oldestElement = 0;
}

void Search::stopAll() {
    std::lock_guard<std::mutex> guard(registryLock);
    for (const auto& search : registry) search->stopIt();
}

void Search::waitForAll() {
    for (;;) {
        std::vector<std::shared_ptr<Search>> running;
        {
            std::lock_guard<std::mutex> guard(registryLock);
            running.swap(registry);
        }
        if (running.empty()) return;
        for (const auto& search : running) search->thread.join();
    }
}
