// Test access to the Engine's private state, and an in-process session: an Engine over a text of
// input lines in a fresh working directory, kept alive after its command loop so that the game
// it leaves can be inspected.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "driver/Engine.h"

// The game, clock and output fields that the handlers set, the position aside.
struct State {
    // The defaults let a test's expected State name only the fields that differ: State{.levelMoves
    // = 40, .wasGo = true} still expects levelTime 300. Such initialisers must follow the
    // declaration order.
    int levelMoves = 0;
    int levelTime = 300;
    int timeLeft = 300;
    int operatorTime = 0;
    int numberOfMoves = 0;
    bool post = true;
    bool moveOfWhite = true;
    bool wasGo = false;
    bool ponder = false;
    int numberOfThreads = 1;
    int moveNumber = 0;
    bool computerWhite = false;
    std::string gamePGN = "";
    std::string openingMoves = "";
    // Compares member by member, so a new field joins the comparison by itself, but the printer
    // and EngineInspector::state have to be extended by hand.
    bool operator==(const State&) const = default;
};

// GoogleTest finds this operator and prints both states in words when an EXPECT_EQ on them fails.
inline std::ostream& operator<<(std::ostream& out, const State& s) {
    return out << "{levelMoves " << s.levelMoves << ", levelTime " << s.levelTime << ", timeLeft "
               << s.timeLeft << ", operatorTime " << s.operatorTime << ", numberOfMoves "
               << s.numberOfMoves << ", post " << s.post << ", moveOfWhite " << s.moveOfWhite
               << ", wasGo " << s.wasGo << ", ponder " << s.ponder << ", numberOfThreads "
               << s.numberOfThreads << ", moveNumber " << s.moveNumber << ", computerWhite "
               << s.computerWhite << ", gamePGN \"" << s.gamePGN << "\", openingMoves \""
               << s.openingMoves << "\"}";
}

class EngineInspector final {
public:
    // The values are matched to State's fields by position alone: two swapped ints would still
    // compile and report each other's value.
    static State state(const Engine& e) {
        return {e.levelMoves, e.levelTime,     e.timeLeft, e.operatorTime, e.numberOfMoves,
                e.post,       e.moveOfWhite,   e.wasGo,    e.ponder,       e.numberOfThreads,
                e.moveNumber, e.computerWhite, e.gamePGN,  e.openingMoves};
    }
    static int numberOfProcessors(const Engine& e) { return e.numberOfProcessors; }
    // Refers into the engine, so a caller that outlives it must copy the position first.
    static const Position& position(const Engine& e) { return e.p; }
    static const std::filesystem::path& folder(const Engine& e) { return e.environment.directory; }
    static void setComputerWhite(Engine& e, bool value) { e.computerWhite = value; }
    static void setGameRecord(Engine& e, const std::string& gamePGN) { e.gamePGN = gamePGN; }
    // The engine shares ownership; a caller that keeps its own pointers can still join the
    // searches after the engine is gone.
    static void setSearches(Engine& e, std::shared_ptr<Search> s1, std::shared_ptr<Search> s2) {
        e.s1 = std::move(s1);
        e.s2 = std::move(s2);
    }
};

// Binary mode keeps line ends as written. A file that cannot be opened reads as an empty string.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One whole session: `prepare` runs on the new Engine before its command loop reads `input`.
class Session final {
public:
    using Prepare = std::function<void(Engine&)>;

    explicit Session(const std::string& input, const Prepare& prepare = {}) : in(input) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tavrin-game-XXXXXX").string();
        // mkdtemp overwrites the six X in place, so afterwards the pattern holds the real folder
        // name.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
        directory = pattern;
        engine = std::make_unique<Engine>(in, out, Engine::Environment{directory});
        // An empty std::function tests false; calling it would throw.
        if (prepare) prepare(*engine);
        // Returns once the command loop has ended, so a constructed Session is already played out.
        engine->start();
    }
    ~Session() {
        // The engine goes first, while its folder still exists; left to member destruction, it
        // would end after the removal below.
        engine.reset();
        std::filesystem::remove_all(directory);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    std::string output() const { return out.str(); }
    std::string log() const { return readFile(directory / "Tavrin.log"); }
    State state() const { return EngineInspector::state(*engine); }
    const Position& position() const { return EngineInspector::position(*engine); }
    const std::filesystem::path& folder() const { return directory; }

private:
    std::filesystem::path directory;
    std::istringstream in;
    std::ostringstream out;
    // Declared last because it works on the two streams above, which must be built before it and
    // outlive it.
    std::unique_ptr<Engine> engine;
};
