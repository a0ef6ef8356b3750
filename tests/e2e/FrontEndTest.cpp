// What a real front end does to the program: the termination signal while it thinks, ponders
// or reads "quit", which must end it as "quit" does, with a complete log.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <string>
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
