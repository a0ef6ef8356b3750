// The command loop in-process: transcripts of input lines against standard output and the log,
// the state that the clock and side commands leave, the platform setting and a log that cannot
// be created.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "driver/Engine.h"
#include "tests/driver/EngineInspector.h"

namespace fs = std::filesystem;

namespace {
const std::string BANNER(Engine::BANNER);

// Joins with single spaces and none at the end, the form in which the loop echoes a line's items.
std::string repeated(const std::string& item, int times) {
    std::string line;
    for (int i = 0; i < times; ++i) line += (i > 0 ? " " : "") + item;
    return line;
}

// A fresh working directory per test.
class CommandLoop : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tavrin-loop-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the writable buffer and the
        // resulting name is read back from pattern.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern;
    }
    void TearDown() override { fs::remove_all(directory); }

    // Runs a whole session over `input`; returns standard output, leaves the state behind.
    std::string run(const std::string& input, Engine::Environment environment = {}) {
        // Overwrites whatever the caller passed, so a test names just the settings it cares about.
        environment.directory = directory;
        std::istringstream in(input);
        std::ostringstream out;
        Engine engine(in, out, std::move(environment));
        engine.start();
        // Taken before the engine goes out of scope; tests compare this copy after run has
        // returned.
        state = EngineInspector::state(engine);
        return out.str();
    }
    // Successive runs in a test share the directory, so this reads the log of the latest one.
    std::string log() const { return readFile(directory / "Tavrin.log"); }

    fs::path directory;
    State state;
};

// An empty string for the log is still compared and demands an empty file, as in EmptyInput; only
// nullopt skips the check.
struct Transcript {
    const char* name;
    std::string input;
    std::string output;
    std::optional<std::string> log;  // none: not compared
};

// The table is built at the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<Transcript>& transcripts() {
    static const std::string hundred = repeated("w", 100);
    static const std::vector<Transcript> cases = {
        {"ConsoleBannerAfterTheFirstLine", "hello world\nquit\n",
         BANNER + "Bad command: hello world\n",
         "Input:\nhello world\nOutput:\n" + BANNER +
             "Output:\nBad command: hello world\nInput:\nquit\n"},
        {"HandshakeThenSilence", "xboard\nnew game\nfoo\nlevel 40 5:30 0\nE2E4\nquit\n",
         "feature setboard=1\n",
         "Input:\nxboard\nOutput:\nfeature setboard=1\nInput:\nnew game\nInput:\nfoo\n"
         "Input:\nlevel 40 5 : 30 0\nInput:\nE2E4\nInput:\nquit\n"},
        {"HandshakeWithCrLf", "xboard\r\nfoo\r\nquit\r\n", "feature setboard=1\n",
         "Input:\nxboard\nOutput:\nfeature setboard=1\nInput:\nfoo\nInput:\nquit\n"},
        {"XboardWithAnArgumentIsConsole", "xboard 2\nquit\n", BANNER + "Bad command: xboard 2\n",
         "Input:\nxboard 2\nOutput:\n" + BANNER +
             "Output:\nBad command: xboard 2\n"
             "Input:\nquit\n"},
        {"EmptyFirstLineThenXboard", "\nxboard\nquit\n", BANNER + "Bad command: xboard\n",
         "Input:\n\nOutput:\n" + BANNER +
             "Input:\nxboard\nOutput:\nBad command: xboard\n"
             "Input:\nquit\n"},
        {"QuitTakesAnyItemsAndReadsNoFurther", "quit now\nhello\n", BANNER,
         "Input:\nquit now\nOutput:\n" + BANNER},
        {"WrongCountsAndShapes",
         "new game\nlevel 40 5:30 0\nlevel 40 5 0\ne2e4 e7e5\nE2E4\ne2-e4\ne9e1\ne7e8Q\nquit\n",
         BANNER + "Bad command: new game\nBad command: level 40 5 : 30 0\n"
                  "Bad command: e2e4 e7e5\nBad command: E2E4\nBad command: e2-e4\n"
                  "Bad command: e9e1\nBad command: e7e8Q\n",
         std::nullopt},
        {"IntegerArgumentsThatAreNoIntegers",
         "level 40 abc 0\ntime x\ntime 5 :\noperator -\nthreads two\nsavegame one draw\n"
         "setboard 8/8/4k3/8/8/4K3/8/8 w - - 0 x\nsetboard k7/8/8/8/8/8/8/7K w - - 0 +\n"
         "level 40 5 0\nquit\n",
         BANNER + "Bad command: level 40 abc 0\nBad command: time x\nBad command: time 5 :\n"
                  "Bad command: operator -\nBad command: threads two\n"
                  "Bad command: savegame one draw\n"
                  "Bad command: setboard 8 /8/4k3/8/8/4K3/8/8 w - - 0 x\n"
                  "Bad command: setboard k7/8/8/8/8/8/8/7K w - - 0 +\n",
         std::nullopt},
        {"ItemsAreLoggedAsStored", "level 40 2.9 0 # fast\n'quoted text' 007\nquit\n",
         BANNER + "Bad command: ' 7\n",
         "Input:\nlevel 40 2 0\nOutput:\n" + BANNER +
             "Input:\n' 7\nOutput:\nBad command: ' 7\n"
             "Input:\nquit\n"},
        {"BlankAndCommentLinesDoNothing", "\n   \n# note\nquit\n", BANNER,
         "Input:\n\nOutput:\n" + BANNER + "Input:\n\nInput:\n\nInput:\nquit\n"},
        {"EndOfInputEndsLikeQuit", "hello", BANNER + "Bad command: hello\n",
         "Input:\nhello\nOutput:\n" + BANNER + "Output:\nBad command: hello\n"},
        {"EmptyInput", "", "", ""},
        {"LongLineKeepsItsFirstHundredItems", repeated("w", 150) + "\nquit\n",
         BANNER + "Bad command: " + hundred + "\n",
         "Input:\n" + hundred + "\nOutput:\n" + BANNER + "Output:\nBad command: " + hundred +
             "\nInput:\nquit\n"},
        {"LongQuitLineQuits", "quit " + repeated("w", 150) + "\nhello\n", BANNER, std::nullopt},
    };
    return cases;
}

// Every transcript becomes a test of its own, with its own directory and thus its own log.
class Transcripts : public CommandLoop, public ::testing::WithParamInterface<Transcript> {};

TEST_P(Transcripts, OutputAndLog) {
    const Transcript& t = GetParam();
    EXPECT_EQ(run(t.input), t.output);
    if (t.log) {
        EXPECT_EQ(log(), *t.log);
    }
}

// GoogleTest takes these names as parts of test names, so they must be unique and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(CommandLoop, Transcripts, ::testing::ValuesIn(transcripts()),
                         [](const auto& info) { return std::string(info.param.name); });

// Expected states list the fields that differ from a default State; the others must still have
// their defaults.
struct StateCase {
    std::string input;
    State expected;
};

TEST_F(CommandLoop, ClockSideAndOutputCommandsSetTheirFields) {
    constexpr int MAX = std::numeric_limits<int>::max();
    constexpr int MIN = std::numeric_limits<int>::min();
    // One argument to time is in hundredths of a second, cut towards zero: 12345 gives 123 and
    // -150 gives -1. Two are minutes and seconds: 5 30 gives 5 x 60 + 30 = 330. level turns its
    // minutes into seconds and resets the time left as well, so the 1 s from "time 100" becomes
    // 300. Values beyond the range of int stop at its limits instead of wrapping.
    const std::vector<StateCase> cases = {
        {"", {}},
        {"time 12345\n", {.timeLeft = 123}},
        {"time -150\n", {.timeLeft = -1}},
        {"time 5 30\n", {.timeLeft = 330}},
        {"time 100\nlevel 40 5 0\n", {.levelMoves = 40, .levelTime = 300, .timeLeft = 300}},
        {"level 0 2 5\n", {.levelTime = 120, .timeLeft = 120}},
        {"level -3 -1 0\n", {.levelMoves = -3, .levelTime = -60, .timeLeft = -60}},
        {"level 0 2147483647 0\n", {.levelTime = MAX, .timeLeft = MAX}},
        {"time 2147483647 59\n", {.timeLeft = MAX}},
        {"time -2147483648 -1\n", {.timeLeft = MIN}},
        {"operator 7\n", {.operatorTime = 7}},
        {"nopost\n", {.post = false}},
        {"nopost\npost\n", {}},
        {"black\n", {.moveOfWhite = false}},
        {"black\nwhite\nforce\n", {}},
        {"xboard\ntime 500\nnopost\nblack\n", {.timeLeft = 5, .post = false, .moveOfWhite = false}},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE("input: " + c.input);
        // A new engine is made for every case, so no setting carries over from the one before.
        run(c.input);
        EXPECT_EQ(state, c.expected);
    }
}

// No position is consulted: e2e2 passes although no piece could make that move. Upper case,
// squares off the board and a promotion to king fail on their shape.
TEST(MoveText, ShapeAlone) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"e2e4", true},   {"a1h8", true},    {"h8a1", true},  {"e7e8q", true},  {"e7e8r", true},
        {"e7e8b", true},  {"e7e8n", true},   {"e2e2", true},  {"e7e8Q", false}, {"E2E4", false},
        {"e2-e4", false}, {"e9e1", false},   {"i2i4", false}, {"e0e1", false},  {"e7e8k", false},
        {"e2e", false},   {"e7e8qq", false}, {"", false},     {"e2 e4", false}, {"2e4e", false},
    };
    for (const auto& [text, move] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Engine::isMove(text), move);
    }
}

TEST_F(CommandLoop, NumberOfProcessorsComesFromTheSettingOrIsOne) {
    // The whole text has to be a number that fits, otherwise the result is 1: "4x" and 99999999999
    // both fall back. A negative number is taken as it stands.
    const std::vector<std::pair<const char*, int>> cases = {
        {nullptr, 1}, {"4", 4}, {"abc", 1}, {"4x", 1}, {"", 1}, {"99999999999", 1}, {"-2", -2},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value != nullptr ? value : "(unset)");
        Engine::Environment environment{directory};
        // Left alone for the null entry, which keeps an unset setting apart from an empty one.
        if (value != nullptr) environment.numberOfProcessors = value;
        std::istringstream in;
        std::ostringstream out;
        // The engine is never started; the number is already settled by its construction.
        Engine engine(in, out, environment);
        EXPECT_EQ(EngineInspector::numberOfProcessors(engine), expected);
    }
}

// The hook is the only thing protocol mode does to the process: without one, even the
// interrupt signal's action stays as it was.
TEST_F(CommandLoop, HandshakeRunsTheProtocolHookOnly) {
    // The hook runs once if the very first line is xboard without an argument; after any other
    // first line the session stays a console one.
    const std::vector<std::pair<std::string, int>> cases = {
        {"xboard\nquit\n", 1}, {"xboard 2\nquit\n", 0}, {"hello\nxboard\nquit\n", 0}};
    for (const auto& [input, calls] : cases) {
        SCOPED_TRACE(input);
        int called = 0;
        run(input, {.protocolMode = [&called] { ++called; }});
        EXPECT_EQ(called, calls);
    }
    run("xboard\nquit\n");
    struct sigaction interrupt {};
    // A null new action makes sigaction report the current one without changing it.
    ASSERT_EQ(sigaction(SIGINT, nullptr, &interrupt), 0);
    EXPECT_EQ(interrupt.sa_handler, SIG_DFL);
}

// The book is read from the working directory the engine was given, not the process's.
TEST_F(CommandLoop, BookIsReadFromTheWorkingDirectory) {
    // All three lines open with h2h4, which meets the book's minimum of three and leaves a single
    // possible reply despite the random choice.
    std::ofstream(directory / "TavrinBook.txt") << "h2h4e7e5\nh2h4e7e5\nh2h4e7e6\n";
    EXPECT_EQ(run("xboard\nnew\ngo\nquit\n"), "feature setboard=1\nmove h2h4\n");
}

TEST_F(CommandLoop, LogIsCreatedAnewAtEveryStart) {
    run("first\nquit\n");
    run("second\nquit\n");
    EXPECT_EQ(log(), "Input:\nsecond\nOutput:\n" + BANNER +
                         "Output:\nBad command: second\nInput:\nquit\n");
}

// Input handed over one line at a time; `reached` is set when line `mark` is asked for, by then
// the records of every line before it are written.
class MarkedInput final : public std::streambuf {
public:
    // Keeps a reference to the lines, so the vector must outlive the buffer.
    MarkedInput(const std::vector<std::string>& lines, std::size_t mark)
        : lines(lines), mark(mark) {}
    // Set by the thread that runs the loop and polled by the test's thread, hence atomic.
    std::atomic<bool> reached{false};

protected:
    // The stream calls this once the current line is used up, so being asked for line n means that
    // line n - 1 has been taken completely.
    int_type underflow() override {
        if (next == mark) reached.store(true, std::memory_order_release);
        if (next == lines.size()) return traits_type::eof();
        // A copy, because setg needs writable characters that stay in place until the next call.
        // Lines must not be empty, as current[0] is returned; here each ends with a newline.
        current = lines[next++];
        setg(current.data(), current.data(), current.data() + current.size());
        return traits_type::to_int_type(current[0]);
    }

private:
    const std::vector<std::string>& lines;
    std::size_t mark;
    std::size_t next = 0;
    std::string current;
};

// Adds nothing but a suite name of its own, so that the tests with threads or timing can be
// selected separately.
class ConcurrentCommandLoop : public CommandLoop {};

// The termination closes the log from another thread while the loop writes records and meets
// "quit": what is left is the whole session's log up to some record, each record once and whole,
// with at least every record before the line the loop was reading.
TEST_F(ConcurrentCommandLoop, TerminationClosesTheLogBetweenRecords) {
    std::vector<std::string> lines;
    std::string input;
    for (int i = 0; i < 2000; ++i) lines.push_back("line " + std::to_string(i) + "\n");
    lines.push_back("quit\n");
    for (const std::string& line : lines) input += line;
    // An undisturbed session supplies the reference log that the interrupted ones are measured
    // against.
    run(input);
    const std::string complete = log();
    // True at the end of the log or where a heading follows, which means that no record was cut in
    // two at this position.
    const auto recordStarts = [&complete](std::size_t at) {
        return at == complete.size() || complete.compare(at, 7, "Input:\n") == 0 ||
               complete.compare(at, 8, "Output:\n") == 0;
    };
    // From the first line (0) to "quit" (2000), so the closing also meets the loop's own end.
    for (const std::size_t mark : {0, 1, 100, 1000, 1999, 2000}) {
        MarkedInput source(lines, mark);
        std::istream in(&source);
        std::ostringstream out;
        Engine engine(in, out, {directory});
        std::thread loop([&engine] { engine.start(); });
        // Keeps a loop that never reaches the mark from blocking the test here; the assertion
        // after the join then reports it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!source.reached.load(std::memory_order_acquire) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        // The loop keeps running meanwhile, so how many records follow the mark varies from run to
        // run. That is why the checks below set a lower bound and no exact length.
        engine.terminate();
        // Must come before the fatal assertion: returning while the thread is still joinable would
        // end the whole process.
        loop.join();
        ASSERT_TRUE(source.reached.load()) << "line " << mark << " never read";
        const std::string cut = log();
        EXPECT_EQ(complete.compare(0, cut.size(), cut), 0) << mark << ":\n" << cut;
        EXPECT_TRUE(recordStarts(cut.size())) << mark << ":\n" << cut;
        const std::string markRecord = "Input:\n" + lines[mark];
        EXPECT_GE(cut.size(), complete.find(markRecord)) << mark;
    }
}

// A turn of 72 s by the clock is cut to the cap, and the clock is charged with what was
// allotted: nothing, to the nearest second.
TEST_F(ConcurrentCommandLoop, AllotmentIsCappedByTheEnvironment) {
    const std::string output =
        run("xboard\nnew\nlevel 0 60 0\ntime 360000\ngo\nquit\n", {.maxMoveTime = 1});
    EXPECT_NE(output.find("\nmove "), std::string::npos) << output;
    // "time 360000" sets 3600 s. Charging the uncapped 72 s would leave 3528, so the unchanged
    // value shows that the capped time was charged.
    EXPECT_EQ(state.timeLeft, 3600);
}

TEST_F(CommandLoop, LogThatCannotBeCreatedFailsTheConstruction) {
    // A directory that already has the log's name makes creating the file fail; the second
    // construction fails because its working directory does not exist.
    fs::create_directory(directory / "Tavrin.log");
    std::istringstream in("quit\n");
    std::ostringstream out;
    EXPECT_THROW(Engine(in, out, {directory}), std::runtime_error);
    EXPECT_THROW(Engine(in, out, {directory / "missing"}), std::runtime_error);
    // The constructor throws before anything is written, so the other side sees no output from an
    // engine that could not start.
    EXPECT_EQ(out.str(), "");
}
}  // namespace
