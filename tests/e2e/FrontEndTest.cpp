// What a real front end does to the program: the termination signal while it thinks, ponders,
// saves a game, reads "quit" or is stuck in a write, which must end it as "quit" does, with a
// complete log, no line printed that the log lacks and no game file cut short, and in a bounded
// time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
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

// The signal must end the program with status 0 within a second, whatever write holds the
// main thread up.
constexpr auto SIGNAL_BOUND = 1000ms;
void expectEndWithinTheBound(Process& tavrin) {
    const auto start = std::chrono::steady_clock::now();
    tavrin.signal(SIGTERM);
    const std::optional<int> status = tavrin.waitForExit(ANSWER);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(status, 0) << tavrin.errorText();
    EXPECT_LT(took, SIGNAL_BOUND);
}

// A game file that is a named pipe nobody reads: the write never begins. The log is still
// closed whole, and nothing but the log and the pipe is left in the folder.
TEST(ConcurrentTerminationInAStalledWrite, GameFileWithoutReaderHoldsItUpNoLonger) {
    Process tavrin(TAVRIN_BINARY, [](const std::filesystem::path& work) {
        ASSERT_EQ(mkfifo((work / "game1.pgn").c_str(), 0644), 0);
    });
    for (const char* line : {"xboard", "new", "display", "savegame 1 draw"}) {
        ASSERT_TRUE(tavrin.writeLine(line));
    }
    std::optional<std::string> line;
    while ((line = tavrin.readLine(ANSWER)) && !line->starts_with("Eval: ")) {
    }
    ASSERT_TRUE(line.has_value()) << "no board picture";
    std::this_thread::sleep_for(200ms);  // into the open of the pipe
    expectEndWithinTheBound(tavrin);
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(tavrin.workingDirectory())) {
        left.insert(entry.path().filename().string());
    }
    EXPECT_EQ(left, (std::set<std::string>{"Tavrin.log", "game1.pgn"}));
    EXPECT_TRUE(std::filesystem::is_fifo(tavrin.workingDirectory() / "game1.pgn"));
    const std::string log = tavrin.readFile("Tavrin.log");
    EXPECT_TRUE(log.starts_with(
        "Input:\nxboard\nOutput:\nfeature setboard=1\nInput:\nnew\nInput:\ndisplay\n"))
        << log;
    EXPECT_TRUE(log.ends_with("Input:\nsavegame 1 draw\n")) << log;
}

// A log that stops being read, as a stalled file system stops taking writes: the main thread
// blocks in a log record, and the log cannot be closed.
TEST(ConcurrentTerminationInAStalledWrite, LogNeverReadHoldsItUpNoLonger) {
    int reader = -1;
    Process tavrin(TAVRIN_BINARY, [&reader](const std::filesystem::path& work) {
        const std::filesystem::path log = work / "Tavrin.log";
        ASSERT_EQ(mkfifo(log.c_str(), 0644), 0);
        reader = open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    });
    ASSERT_GE(reader, 0);
    // More input than the log pipe and the log's buffer take, less than the input pipe keeps.
    std::string lines = "xboard\n";
    for (int i = 0; i < 1100; ++i) lines += "unknown" + std::string(92, 'x') + "\n";
    ASSERT_TRUE(tavrin.write(lines));
    // The pipe holds less than its capacity when it stops taking writes (partly filled pages),
    // so it counts as full once what it holds has not grown for a while.
    int held = 0;
    int before = -1;
    for (const auto deadline = std::chrono::steady_clock::now() + ANSWER;
         held != before && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(300ms)) {
        before = held;
        ioctl(reader, FIONREAD, &held);
    }
    ASSERT_GT(held, fcntl(reader, F_GETPIPE_SZ) / 2) << "the log pipe never filled";
    expectEndWithinTheBound(tavrin);
    close(reader);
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
