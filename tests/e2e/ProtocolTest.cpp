// The real program driven as a front end or a person would: lines on its standard input, its
// answers on standard output, its log in the working directory, its exit status and signals.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/Process.h"

using namespace std::chrono_literals;

namespace {
// Generous, for sanitizer builds on a busy machine; a quiet period is only waited for where
// silence is the point.
constexpr auto ANSWER = 20s;
constexpr auto QUIET = 300ms;

const std::string BANNER_START = "Tavrin ver. 1.0, ";

TEST(ConsoleSession, BannerAfterTheFirstLineThenBadCommand) {
    Process tavrin(TAVRIN_BINARY);
    EXPECT_EQ(tavrin.readLine(QUIET), std::nullopt) << "output before the first line";
    ASSERT_TRUE(tavrin.writeLine("hello there"));
    const std::string banner = tavrin.readLine(ANSWER).value_or("");
    EXPECT_EQ(banner.rfind(BANNER_START, 0), 0u) << banner;
    EXPECT_GT(banner.size(), BANNER_START.size());
    EXPECT_EQ(tavrin.readLine(ANSWER), "Bad command: hello there");
    ASSERT_TRUE(tavrin.writeLine("quit"));
    EXPECT_EQ(tavrin.waitForExit(ANSWER), 0) << tavrin.errorText();
    EXPECT_EQ(tavrin.readToEnd(ANSWER), "");
    EXPECT_EQ(tavrin.readFile("Tavrin.log"), "Input:\nhello there\nOutput:\n" + banner +
                                                 "\nOutput:\nBad command: hello there\n"
                                                 "Input:\nquit\n");
}

TEST(ProtocolSession, HandshakeThenSilenceForUnlistedLines) {
    Process tavrin(TAVRIN_BINARY);
    ASSERT_TRUE(tavrin.writeLine("xboard"));
    EXPECT_EQ(tavrin.readLine(ANSWER), "feature setboard=1");
    ASSERT_TRUE(tavrin.writeLine("new game"));
    ASSERT_TRUE(tavrin.writeLine("xboard"));
    ASSERT_TRUE(tavrin.writeLine("quit"));
    EXPECT_EQ(tavrin.waitForExit(ANSWER), 0) << tavrin.errorText();
    EXPECT_EQ(tavrin.readToEnd(ANSWER), "");
    EXPECT_EQ(tavrin.readFile("Tavrin.log"),
              "Input:\nxboard\nOutput:\nfeature setboard=1\nInput:\nnew game\nInput:\nxboard\n"
              "Input:\nquit\n");
}

// A front end interrupts its engine before every opponent move.
TEST(ProtocolSession, InterruptsAreIgnoredAfterTheHandshake) {
    Process tavrin(TAVRIN_BINARY);
    ASSERT_TRUE(tavrin.writeLine("xboard"));
    ASSERT_EQ(tavrin.readLine(ANSWER), "feature setboard=1");
    tavrin.signal(SIGINT);
    tavrin.signal(SIGINT);
    EXPECT_EQ(tavrin.waitForExit(QUIET), std::nullopt) << "ended by the interrupt";
    ASSERT_TRUE(tavrin.writeLine("after the interrupt"));
    ASSERT_TRUE(tavrin.writeLine("quit"));
    EXPECT_EQ(tavrin.waitForExit(ANSWER), 0) << tavrin.errorText();
    EXPECT_NE(tavrin.readFile("Tavrin.log").find("Input:\nafter the interrupt\nInput:\nquit\n"),
              std::string::npos);
}

TEST(ConsoleSession, InterruptEndsTheProgram) {
    Process tavrin(TAVRIN_BINARY);
    ASSERT_TRUE(tavrin.writeLine("hello"));
    ASSERT_TRUE(tavrin.readLine(ANSWER).has_value());
    tavrin.signal(SIGINT);
    EXPECT_EQ(tavrin.waitForExit(ANSWER), 128 + SIGINT);
}

TEST(ConsoleSession, EndOfInputEndsLikeQuit) {
    Process tavrin(TAVRIN_BINARY);
    ASSERT_TRUE(tavrin.write("hello"));
    tavrin.closeInput();
    EXPECT_EQ(tavrin.waitForExit(ANSWER), 0) << tavrin.errorText();
    const std::string output = tavrin.readToEnd(ANSWER).value_or("");
    EXPECT_EQ(output.rfind(BANNER_START, 0), 0u) << output;
    EXPECT_NE(output.find("\nBad command: hello\n"), std::string::npos) << output;
    EXPECT_NE(tavrin.readFile("Tavrin.log").find("Output:\nBad command: hello\n"),
              std::string::npos);
}

// A front end that stops reading must not cost the log: output errors are ignored.
TEST(ConsoleSession, GoesOnWhenStandardOutputIsGone) {
    Process tavrin(TAVRIN_BINARY);
    tavrin.closeOutput();
    ASSERT_TRUE(tavrin.writeLine("hello"));
    ASSERT_TRUE(tavrin.writeLine("quit"));
    EXPECT_EQ(tavrin.waitForExit(ANSWER), 0) << tavrin.errorText();
    const std::string log = tavrin.readFile("Tavrin.log");
    EXPECT_EQ(log.rfind("Input:\nhello\nOutput:\n" + BANNER_START, 0), 0u) << log;
    EXPECT_NE(log.find("\nOutput:\nBad command: hello\nInput:\nquit\n"), std::string::npos) << log;
}

// The log goes through a buffer: nothing is on disk after a few lines, the text reaches the
// disk once the buffer fills, and all of it at "quit".
TEST(ProtocolSession, LogReachesTheDiskWhenItsBufferFillsAndAtQuit) {
    Process tavrin(TAVRIN_BINARY);
    ASSERT_TRUE(tavrin.writeLine("xboard"));
    ASSERT_EQ(tavrin.readLine(ANSWER), "feature setboard=1");
    EXPECT_EQ(tavrin.readFile("Tavrin.log"), "");

    const std::string line = "padding line of the log number";
    std::string expected = "Input:\nxboard\nOutput:\nfeature setboard=1\n";
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(tavrin.writeLine(line + " " + std::to_string(i)));
        expected += "Input:\n" + line + " " + std::to_string(i) + "\n";
    }
    const auto deadline = std::chrono::steady_clock::now() + ANSWER;
    while (tavrin.readFile("Tavrin.log").empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    const std::string early = tavrin.readFile("Tavrin.log");
    EXPECT_FALSE(early.empty());
    EXPECT_EQ(expected.rfind(early, 0), 0u) << "the part on disk is not the log's beginning";
    EXPECT_EQ(tavrin.waitForExit(QUIET), std::nullopt);

    ASSERT_TRUE(tavrin.writeLine("quit"));
    EXPECT_EQ(tavrin.waitForExit(ANSWER), 0) << tavrin.errorText();
    EXPECT_EQ(tavrin.readFile("Tavrin.log"), expected + "Input:\nquit\n");
}

TEST(StartUp, LogThatCannotBeCreatedEndsTheProgramBeforeInput) {
    Process tavrin(TAVRIN_BINARY, [](const std::filesystem::path& work) {
        std::filesystem::create_directory(work / "Tavrin.log");
    });
    const auto exitStatus = tavrin.waitForExit(ANSWER);
    ASSERT_TRUE(exitStatus.has_value());
    EXPECT_NE(*exitStatus, 0);
    EXPECT_EQ(tavrin.readToEnd(ANSWER), "");
    EXPECT_NE(tavrin.errorText().find("Tavrin.log"), std::string::npos) << tavrin.errorText();
}
}  // namespace
