// What a real front end does to the program: the termination signal while it thinks, ponders,
// saves a game or reads "quit", which must end it as "quit" does, with a complete log, no
// line printed that the log lacks and no game file cut short.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Process.h"

using namespace std::chrono_literals;

namespace {
constexpr auto ANSWER = 20s;

// A session that ends in "go"; the signal comes once the engine shows it has read that line:
// a think by its first report line, pondering by the move line of the turn before it.
struct Terminated {
    const char* name;
    std::vector<std::string> lines;
    bool pondering;
};

class ConcurrentTermination : public ::testing::TestWithParam<Terminated> {};

bool isReportLine(const std::string& line) {
    return line.find(" T:") != std::string::npos || line.starts_with("Thread: ");
}

// The signal ends the program as "quit" does, with its log on disk up to the last record,
// though the main thread is waiting for a search of some 72 s, or for input while pondering.
TEST_P(ConcurrentTermination, EndsThinkingOrPonderingWithTheLogComplete) {
    const Terminated& c = GetParam();
    Process tavrin(TAVRIN_BINARY);
    for (const std::string& line : c.lines) ASSERT_TRUE(tavrin.writeLine(line));
    std::optional<std::string> line;
    while ((line = tavrin.readLine(ANSWER)) &&
           !(c.pondering ? line->starts_with("move ") : isReportLine(*line))) {
    }
    ASSERT_TRUE(line.has_value()) << "no answer to the last line";
    tavrin.signal(SIGTERM);
    EXPECT_EQ(tavrin.waitForExit(ANSWER), 0) << tavrin.errorText();
    const std::string log = tavrin.readFile("Tavrin.log");
    const std::string end = "Input:\ngo\n" + (c.pondering ? "Output:\n" + *line + "\n" : "");
    EXPECT_TRUE(log.ends_with(end)) << log;
}

const Terminated TERMINATED[] = {
    {"ThinkingInProtocolMode", {"xboard", "new", "level 0 60 0", "time 360000", "go"}, false},
    {"ThinkingAtTheConsole", {"new", "level 0 60 0", "time 360000", "go"}, false},
    // Half a second for the turn; the pondering search goes one depth further.
    {"Pondering", {"xboard", "new", "ponder on", "time 1600", "go"}, true},
};
INSTANTIATE_TEST_SUITE_P(Sessions, ConcurrentTermination, ::testing::ValuesIn(TERMINATED),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines of standard output that are not in `log` as output records; report lines aside, which
// are never logged.
std::vector<std::string> unlogged(const std::string& output, const std::string& log) {
    std::vector<std::string> missing;
    std::size_t begin = 0;
    for (std::size_t end; (end = output.find('\n', begin)) != std::string::npos; begin = end + 1) {
        const std::string line = output.substr(begin, end - begin);
        if (!isReportLine(line) && log.find("Output:\n" + line + "\n") == std::string::npos) {
            missing.push_back(line);
        }
    }
    return missing;
}

// The signal while a turn thinks, and at spread-out moments around its move: released by the
// stop, the turn goes on to print its move, which must not get out once the log is closed. The
// race is narrow (about one session in twenty lost a move line), hence the many sessions.
TEST(ConcurrentTerminationInATurn, PrintsNothingTheLogLacks) {
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE(round);
        Process tavrin(TAVRIN_BINARY);
        const bool longThink = round % 2 == 0;
        for (const char* line : {"xboard", "new", longThink ? "level 0 60 0" : "level 0 5 0",
                                 longThink ? "time 360000" : "time 300", "go"}) {
            ASSERT_TRUE(tavrin.writeLine(line));
        }
        std::string output;
        std::optional<std::string> line;
        while ((line = tavrin.readLine(ANSWER)) && !isReportLine(*line)) output += *line + "\n";
        ASSERT_TRUE(line.has_value()) << "no report line";
        output += *line + "\n";
        if (!longThink) std::this_thread::sleep_for(std::chrono::milliseconds(round % 60));
        tavrin.signal(SIGTERM);
        const std::optional<std::string> rest = tavrin.readToEnd(ANSWER);
        ASSERT_TRUE(rest.has_value()) << "output did not end";
        output += *rest;
        ASSERT_EQ(tavrin.waitForExit(ANSWER), 0) << tavrin.errorText();
        const std::string log = tavrin.readFile("Tavrin.log");
        EXPECT_EQ(unlogged(output, log), std::vector<std::string>{}) << log;
    }
}

// A stream of "savegame" lines cut by the signal at many moments: the game file is either not
// yet written or whole, never begun and cut off.
TEST(ConcurrentTerminationInASave, LeavesNoGameFileCutShort) {
    std::string saves;
    for (int i = 0; i < 4000; ++i) saves += "savegame 1 draw\n";
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        Process tavrin(TAVRIN_BINARY);
        for (const char* line : {"xboard", "new", "force", "e2e4", "e7e5"}) {
            ASSERT_TRUE(tavrin.writeLine(line));
        }
        ASSERT_EQ(tavrin.readLine(ANSWER), "feature setboard=1");
        ASSERT_TRUE(tavrin.write(saves));
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 2));
        tavrin.signal(SIGTERM);
        ASSERT_EQ(tavrin.waitForExit(ANSWER), 0) << tavrin.errorText();
        const std::filesystem::path file = tavrin.workingDirectory() / "game1.pgn";
        if (!std::filesystem::exists(file)) continue;
        const std::string pgn = tavrin.readFile("game1.pgn");
        EXPECT_TRUE(pgn.starts_with("[Event \"Computer chess game\"]\n")) << pgn;
        EXPECT_TRUE(pgn.ends_with("[Result \"1/2-1/2\"]\n1. e2e4 e7e5 1/2-1/2\n")) << pgn;
        EXPECT_EQ(std::count(pgn.begin(), pgn.end(), '\n'), 8) << pgn;
    }
}

// xboard sends the signal right after "quit". Whichever the program meets first, the log holds
// each record once and whole: with "quit" or without it, nothing after it, nothing cut.
TEST(ConcurrentTerminationAtQuit, LeavesOneCompleteLog) {
    const std::string beforeQuit =
        "Input:\nxboard\nOutput:\nfeature setboard=1\nInput:\nnew\nInput:\ndisplay\n";
    for (int round = 0; round < 20; ++round) {
        Process tavrin(TAVRIN_BINARY);
        for (const char* line : {"xboard", "new", "display"}) ASSERT_TRUE(tavrin.writeLine(line));
        std::string picture;
        std::optional<std::string> line;
        while ((line = tavrin.readLine(ANSWER)) && !line->starts_with("Eval: ")) {
            if (*line != "feature setboard=1") picture += *line + "\n";
        }
        ASSERT_TRUE(line.has_value()) << "no board picture";
        picture += *line + "\n";
        ASSERT_TRUE(tavrin.writeLine("quit"));
        tavrin.signal(SIGTERM);
        ASSERT_EQ(tavrin.waitForExit(ANSWER), 0) << tavrin.errorText();
        const std::string log = tavrin.readFile("Tavrin.log");
        const std::string complete = beforeQuit + "Output:\n" + picture;
        EXPECT_TRUE(log == complete || log == complete + "Input:\nquit\n") << log;
    }
}
}  // namespace
