// The eight search modes through the real program: each plays legal moves with the searches
// it names, also without time, values outside 1 to 8 search nothing, and the search that mode
// 8 leaves running does not outlast "quit". All suites run threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/PlaySession.h"
#include "tests/support/Process.h"

using namespace std::chrono_literals;
using namespace play;

namespace {

// Whether a search named `name` with the window (alpha, beta) belongs to search mode `mode`.
bool searchOfMode(int mode, const std::string& name, int alpha, int beta) {
    const bool lowOpen = alpha == -30000, highOpen = beta == 30000;
    const int width = beta - alpha;
    const bool first = name == "1", second = name == "2";
    switch (mode) {
        case 1:
            return first && lowOpen && highOpen;
        case 2:
            return (first && lowOpen) || (second && highOpen);
        case 3:
            return (first && width == 20) || (name == "1'" && (lowOpen || highOpen));
        case 4:
            return ((first || second) && width == 20) ||
                   (name == "1'" && (lowOpen || width == 20)) ||
                   (name == "2'" && (highOpen || width == 20));
        case 5:
        case 7:
            return first && width == 2;
        case 6:
            return (first || second) && width == 2;
        case 8:
            return (first && width == 20) || (second && lowOpen && highOpen);
        default:
            return false;
    }
}

// The report lines before a move come from searches of the mode's own names and windows.
void expectSearchesOfMode(int mode, const std::vector<std::string>& reports) {
    EXPECT_FALSE(reports.empty());
    for (const std::string& line : reports) {
        ASSERT_TRUE(fits(line, PROTOCOL_REPORT)) << line;
        // "... T:<name> (<alpha>, <beta>) <pv>"
        const std::size_t name = line.find(" T:") + 3;
        const std::size_t window = line.find(" (", name);
        const int alpha = std::stoi(line.substr(window + 2));
        const int beta = std::stoi(line.substr(line.find(", ", window) + 2));
        EXPECT_TRUE(searchOfMode(mode, line.substr(name, window - name), alpha, beta)) << line;
    }
}

class ConcurrentSearchModes : public ::testing::TestWithParam<int> {};

// Every mode plays legal moves from several positions, for either side and over more than one
// turn, with the searches the mode names, and ends with "quit" with no search left behind.
TEST_P(ConcurrentSearchModes, PlayLegalMoves) {
    const int mode = GetParam();
    Process tavrin(TAVRIN_BINARY);
    handshake(tavrin);
    send(tavrin, {"threads " + std::to_string(mode), "post"});
    // Modes 5 to 7 make a move only once a probe is accepted: at depth 1, under a sanitizer on
    // a busy machine, that takes more than the other modes' tenth of a second.
    const std::string time = mode >= 5 && mode <= 7 ? "time 2000" : "time 600";
    const char* const setups[] = {
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
        "r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1 b - - 0 8",
        "8/2P5/8/8/2k5/8/5Kp1/8 w - - 0 50",
    };
    for (const char* setup : setups) {
        SCOPED_TRACE(setup);
        Game game(setup);
        send(tavrin, {"setboard " + std::string(setup), time, "go"});
        std::vector<std::string> reports;
        const std::string first = replyOf(tavrin, &reports);
        ASSERT_TRUE(game.isLegal(first)) << first;
        expectSearchesOfMode(mode, reports);
        game.play(first);
        ASSERT_FALSE(game.legalMoves().empty());
        const std::string answer = game.legalMoves().front();
        game.play(answer);
        ASSERT_TRUE(tavrin.writeLine(answer));
        const std::string second = replyOf(tavrin, &reports);
        EXPECT_TRUE(game.isLegal(second)) << second;
        expectSearchesOfMode(mode, reports);
    }
    quit(tavrin);
}

// With half a second on the clock the allotment is 0: modes 5 to 7 then probe nothing, yet
// every mode answers with a legal move; values outside 1 to 8 search nothing and answer nothing.
TEST(ConcurrentSearchModesWithoutTime, EveryModeStillAnswersWithALegalMove) {
    Process tavrin(TAVRIN_BINARY);
    handshake(tavrin);
    for (int mode : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
        SCOPED_TRACE(mode);
        const std::string threads = "threads " + std::to_string(mode);
        send(tavrin, {threads, "new", "time 50", "go", "display"});
        const auto reading =
            readUntil(tavrin, [](const std::string& l) { return startsWith(l, "Eval: "); });
        ASSERT_TRUE(reading);
        std::vector<std::string> moves;
        for (const std::string& line : reading->before) {
            if (isMoveLine(line)) moves.push_back(line.substr(5));
        }
        if (mode < 1 || mode > 8) {
            EXPECT_TRUE(moves.empty());
            continue;
        }
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_TRUE(Game().isLegal(moves[0])) << moves[0];
    }
    quit(tavrin);
}

INSTANTIATE_TEST_SUITE_P(AllModes, ConcurrentSearchModes, ::testing::Range(1, 9),
                         [](const auto& info) { return "Mode" + std::to_string(info.param); });

// Mode 8 leaves its full-window search running when the narrow one is accepted; it has been
// asked to stop, so "quit" still ends the program at once.
TEST(ConcurrentModeEight, QuitEndsTheSearchLeftRunning) {
    Process tavrin(TAVRIN_BINARY);
    handshake(tavrin);
    send(tavrin, {"threads 8", "new", "time 3000", "e2e4"});
    Game game;
    game.play("e2e4");
    EXPECT_TRUE(game.isLegal(replyOf(tavrin)));
    const auto quitAt = std::chrono::steady_clock::now();
    quit(tavrin);
    EXPECT_LT(std::chrono::steady_clock::now() - quitAt, 5s);
}

}  // namespace
