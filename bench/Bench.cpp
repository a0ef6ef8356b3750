// The benchmark: a fixed list of positions, each searched to a fixed depth by one search on an
// emptied transposition table. One line per position, then "<nodes> nodes <nps> nps"; the node
// total is the signature of the search tree. "--check <file>" compares it with a stored value.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "board/Position.h"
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

int squareOf(const std::string& name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

// Board, side and castling fields and the en-passant target; the side to move ends up as White.
Position setUp(const std::string& text, bool& whiteToMove) {
    std::istringstream in(text);
    std::string board, side, castles, enPassant;
    in >> board >> side >> castles >> enPassant;
    int pawnToCapture = -1;
    if (enPassant != "-") {
        int target = squareOf(enPassant);
        pawnToCapture = target > 31 ? target - 8 : target + 8;
    }
    Position p;
    p.setBoard(castles.find('K') != std::string::npos, castles.find('Q') != std::string::npos,
               castles.find('k') != std::string::npos, castles.find('q') != std::string::npos,
               pawnToCapture);
    const std::string letters = "PNBRQK";
    int square = 56;
    for (char c : board) {
        if (c == '/') {
            square -= 16;
        } else if (c >= '1' && c <= '8') {
            square += c - '0';
        } else {
            auto type = static_cast<std::int8_t>(letters.find(static_cast<char>(c & ~0x20)) + 1);
            p.setPiece(square++, c < 'a' ? type : static_cast<std::int8_t>(-type));
        }
    }
    whiteToMove = side != "b";
    if (!whiteToMove) p.invertPosition();
    return p;
}

std::int64_t runAll() {
    std::int64_t total = 0;
    const std::int64_t started = Search::now();
    int number = 1;
    for (const BenchPosition& entry : POSITIONS) {
        Search::clearTT();
        bool whiteToMove = true;
        Position p = setUp(entry.board, whiteToMove);
        auto search = Search::create(p, -Search::INFINITY, Search::INFINITY, entry.depth, "bench",
                                     Search::now(), true, false, whiteToMove);
        search->start();
        search->join();
        total += search->getNumberOfNodes();
        std::cout << "position " << number++ << " depth " << entry.depth << " nodes "
                  << search->getNumberOfNodes() << " move "
                  << Position::moveToString(search->getBestMove(), whiteToMove) << " value "
                  << search->getBestValue() << '\n';
    }
    const std::int64_t elapsed = Search::now() - started;
    std::cout << total << " nodes " << total * 1000 / (elapsed > 0 ? elapsed : 1) << " nps"
              << std::endl;
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    const std::int64_t total = runAll();
    Search::waitForAll();
    if (argc == 3 && std::string(argv[1]) == "--check") {
        std::ifstream file(argv[2]);
        std::int64_t expected = -1;
        if (!(file >> expected)) {
            std::cerr << "cannot read the signature from " << argv[2] << '\n';
            return 2;
        }
        if (expected != total) {
            std::cerr << "signature " << total << " differs from the stored " << expected << '\n';
            return 1;
        }
    }
    return 0;
}
