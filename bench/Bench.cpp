// The benchmark: a fixed list of positions, each searched to a fixed depth by one search on an
// emptied transposition table. One line per position, then "<nodes> nodes <nps> nps"; the node
// total is the signature of the search tree. "--check <file>" compares it with a stored value,
// "--trace" prints every search's report line, "--position N --depth D" times one search.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "board/Position.h"
#include "board/SetupText.h"
#include "search/Output.h"
#include "search/Search.h"

namespace {

struct BenchPosition {
    const char* board;
    int depth;
};

// Order matters: the pawn cache lives for the whole process.
constexpr BenchPosition POSITIONS[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", 4},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 6},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 5},
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 3},
    {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", 12},
    {"6k1/5p2/6p1/8/7p/8/6PP/6K1 b - - 0 1", 10},
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 5},
    {"2r3k1/pp3ppp/8/3n4/8/1B6/PP3PPP/2R3K1 b - - 0 1", 6},
};

// The position with the side to move standing as White. main() has refused every position
// that does not read and validate, so none stands for another here.
Position setUp(const BenchPosition& entry, bool& whiteToMove) {
    SetupText setup = SetupText::read(entry.board);
    whiteToMove = setup.whiteToMove;
    if (!whiteToMove) setup.position.invertPosition();
    return setup.position;
}

// A typo in the list must not benchmark another position: the first one that does not set up
// is named with its problem.
bool refuseMalformed() {
    int number = 1;
    for (const BenchPosition& entry : POSITIONS) {
        SetupText setup = SetupText::read(entry.board);
        setup.validate();
        if (!setup.problem.empty()) {
            std::cerr << "bench position " << number << " (" << entry.board
                      << "): " << setup.problem << '\n';
            return true;
        }
        ++number;
    }
    return false;
}

struct Result {
    std::int64_t nodes;
    std::int16_t move;
    int value;
};

// One search of a bench position on an emptied table, in protocol mode; `post` lets it print
// its report line.
Result searchOne(const BenchPosition& entry, int depth, bool post) {
    Search::clearTT();
    bool whiteToMove = true;
    Position p = setUp(entry, whiteToMove);
    auto search = Search::create(p, -Search::INFINITY, Search::INFINITY, depth, "bench",
                                 Search::now(), true, post, whiteToMove);
    search->start();
    search->join();
    return {search->getNumberOfNodes(), search->getBestMove(), search->getBestValue()};
}

std::int64_t runAll() {
    std::int64_t total = 0;
    const std::int64_t started = Search::now();
    int number = 1;
    for (const BenchPosition& entry : POSITIONS) {
        const Result r = searchOne(entry, entry.depth, false);
        total += r.nodes;
        const bool whiteToMove = SetupText::read(entry.board).whiteToMove;
        std::cout << "position " << number++ << " depth " << entry.depth << " nodes " << r.nodes
                  << " move " << Position::moveToString(r.move, whiteToMove) << " value " << r.value
                  << '\n';
    }
    const std::int64_t elapsed = Search::now() - started;
    std::cout << total << " nodes " << total * 1000 / (elapsed > 0 ? elapsed : 1) << " nps"
              << std::endl;
    return total;
}

// The whole report line of every position at its bench depth and one ply deeper, the time field
// blanked: the full output that a change of speed alone must leave as it is.
void trace() {
    std::ostringstream lines;
    Output::setStream(&lines);
    for (int extra = 0; extra <= 1; ++extra) {
        for (const BenchPosition& entry : POSITIONS) searchOne(entry, entry.depth + extra, true);
    }
    Output::setStream(nullptr);
    std::istringstream in(lines.str());
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string depth, value, time, rest;
        fields >> depth >> value >> time;
        std::getline(fields, rest);
        std::cout << "position " << number++ % std::size(POSITIONS) + 1 << ": " << depth << ' '
                  << value << " -" << rest << '\n';
    }
}

// One position at a chosen depth, its node count and speed (it follows every earlier search of
// the same process in nothing, so it runs with the pawn cache empty).
void timeOne(int number, int depth) {
    const std::int64_t started = Search::now();
    const Result r = searchOne(POSITIONS[number - 1], depth, false);
    const std::int64_t elapsed = Search::now() - started;
    std::cout << "position " << number << " depth " << depth << " nodes " << r.nodes << " ms "
              << elapsed << " nps " << r.nodes * 1000 / (elapsed > 0 ? elapsed : 1) << std::endl;
}

int checkSignature(std::int64_t total, const char* path) {
    std::ifstream file(path);
    std::int64_t expected = -1;
    if (!(file >> expected)) {
        std::cerr << "cannot read the signature from " << path << '\n';
        return 2;
    }
    if (expected != total) {
        std::cerr << "signature " << total << " differs from the stored " << expected << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (refuseMalformed()) return 2;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--trace" && argc == 2) {
        trace();
        return 0;
    }
    if (mode == "--position" && argc == 5 && std::string(argv[3]) == "--depth") {
        const int number = std::stoi(argv[2]);
        if (number < 1 || number > static_cast<int>(std::size(POSITIONS))) return 2;
        timeOne(number, std::stoi(argv[4]));
        return 0;
    }
    const std::int64_t total = runAll();
    Search::waitForAll();
    if (mode == "--check" && argc == 3) return checkSignature(total, argv[2]);
    return 0;
}
