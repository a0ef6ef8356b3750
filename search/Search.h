// One search on a thread of its own: a position searched to one depth inside one window, with
// its per-ply rows, stop request, results and report line. Class-wide: the shared transposition
// table, the game history of hash codes, and the registry of started search threads.
#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "board/Position.h"
#include "search/Transposition.h"

// <cmath> defines INFINITY as a float macro, which would swallow the score constant of that
// name; nothing in the engine uses the macro, so it is retired here once and for all.
#undef INFINITY

class Search final : public std::enable_shared_from_this<Search> {
    struct Key {};  // only the factory constructs

public:
    // PV markers: negative move codes that end a principal variation.
    static constexpr std::int16_t CHECKMATE = movecode::CHECKMATE;
    static constexpr std::int16_t STALEMATE = movecode::STALEMATE;
    static constexpr std::int16_t TT_MOVE = movecode::TT_MOVE;
    static constexpr std::int16_t NULL_MOVE = movecode::NULL_MOVE;
    static constexpr std::int16_t REP = movecode::REP;

    static constexpr int CHECKMATE_VALUE = 20000;
    static constexpr int INFINITY = 30000;
    static constexpr int MAX_DEPTH = 100;
    // A move row holds every move of a position.
    static constexpr int MAX_NUMBER_OF_MOVES = Position::MAX_GENERATED;
    static constexpr int MAX_TT_SIZE = 9599999;
    static constexpr int NUMBER_OF_ELEMENTS = 1000;
    static_assert(MAX_NUMBER_OF_MOVES >= MAX_DEPTH + 1,
                  "a principal variation must hold a move for every ply and its end marker");
    static_assert(INFINITY <= std::numeric_limits<std::int16_t>::max(),
                  "every score must fit the 16 bits a transposition slot keeps");

    static Transposition tt;

    // `p` is read once, by start(); it must live until then.
    static std::shared_ptr<Search> create(const Position& p, int alpha, int beta, int maxDepth,
                                          const std::string& threadName, std::int64_t startTime,
                                          bool xboard, bool post, bool computerWhite);
    Search(Key, const Position& p, int alpha, int beta, int maxDepth, const std::string& threadName,
           std::int64_t startTime, bool xboard, bool post, bool computerWhite);
    ~Search();
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    // Copies the position into the first ply and launches the thread. At most once.
    void start();
    void stopIt() { silentStop.store(true, std::memory_order_relaxed); }
    // Waits for the end of the run (at once when never started); the timed form gives up after
    // `milliseconds` and tells whether the run has ended.
    void join();
    bool join(std::int64_t milliseconds);

    bool getLastRunFinished() const { return lastRunFinished.load(std::memory_order_acquire); }
    std::int16_t getBestMove() const { return getLastRunFinished() ? bestMove : 0; }
    int getBestValue() const { return getLastRunFinished() ? bestValue : 0; }
    // Read after join(): the counter belongs to the search thread while it runs.
    std::int64_t getNumberOfNodes() const { return numberOfNodes; }
    const std::string& getThreadName() const { return threadName; }

    // Game history (one writer, the main thread; read lock-free at every root).
    static void storeHashCode(int hashCode);
    static bool checkRepetition(int hashCode);
    static void resetNumberOfElements();
    static void clearTT() { tt.clear(); }

    // Every started search thread, for the end of the program.
    static void stopAll();
    static void waitForAll();

    // Wall clock in milliseconds.
    static std::int64_t now();

private:
    friend class SearchTestAccess;

    // Mate scores are built on it: being mated at ply d scores d - MATE_SCORE.
    static constexpr int MATE_SCORE = 20100;

    using Row = std::array<std::int16_t, MAX_NUMBER_OF_MOVES>;

    void run();
    void threadBody();
    bool hasEnded() const;
    std::string reportLine(int value, std::int64_t usedTime) const;
    bool stopped() const { return silentStop.load(std::memory_order_relaxed); }

    int FAlphaBeta(int alpha, int beta, int maxDepth, int depth, bool nullMoveAllowed);
    bool repetitionScan();
    bool isRepetition(std::int16_t move);
    int leafScore(int alpha, int beta, int depth);
    void moveToFront(int numberOfMoves, int depth, std::int16_t move);
    void takeLine(int depth, std::int16_t move);

    int Quiescent(int alpha, int beta, int depth, bool nullMoveAllowed);

    std::array<Position, MAX_DEPTH> ps;
    std::array<Row, MAX_DEPTH> moves{};
    std::array<Row, MAX_DEPTH> pv{};
    std::atomic<bool> silentStop{false};
    std::atomic<bool> lastRunFinished{false};
    std::int16_t bestMove = 0;
    int bestValue = 0;
    const Position* p;
    int alpha;
    int beta;
    int maxDepth;
    std::string threadName;
    std::int64_t startTime;
    bool xboard;
    bool post;
    bool computerWhite;
    std::int64_t numberOfNodes = 0;

    // The game history: entries below the count are valid; once full, the oldest gives way.
    static std::array<std::atomic<int>, NUMBER_OF_ELEMENTS> positionsHashCodes;
    static std::atomic<int> numberOfElements;
    static int oldestElement;  // main thread only

    // Thread bookkeeping.
    std::thread thread;
    bool started = false;
    bool ended = false;
    mutable std::mutex endLock;
    std::condition_variable endSignal;
};
