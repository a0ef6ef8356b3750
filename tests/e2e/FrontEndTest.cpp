// What a real front end and hostile input do to the program, each case a fault once met under
// xboard or by the fuzz target: signals around "quit", and input sessions that must end
// cleanly with a complete log.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <string>

#include "tests/support/Process.h"

using namespace std::chrono_literals;

namespace {
constexpr auto ANSWER = 20s;
constexpr auto QUIET = 300ms;

// xboard sends the termination signal right after "quit", often before the engine has read that
// line; ended by the signal, the program lost the buffered tail of its log.
TEST(FrontEndSignals, TerminationInProtocolModeLeavesQuitToEndTheProgram) {
    Process tavrin(TAVRIN_BINARY);
    ASSERT_TRUE(tavrin.writeLine("xboard"));
    ASSERT_EQ(tavrin.readLine(ANSWER), "feature setboard=1");
    ASSERT_TRUE(tavrin.writeLine("new"));
    ASSERT_TRUE(tavrin.writeLine("time 100"));  // a turn of some 30 ms
    tavrin.signal(SIGINT);
    ASSERT_TRUE(tavrin.writeLine("e2e4"));
    std::optional<std::string> line;
    while ((line = tavrin.readLine(ANSWER)) && line->rfind("move ", 0) != 0) {
    }
    ASSERT_TRUE(line.has_value()) << "no reply to the move";
    tavrin.signal(SIGTERM);
    EXPECT_EQ(tavrin.waitForExit(QUIET), std::nullopt) << "ended by the termination signal";
    ASSERT_TRUE(tavrin.writeLine("quit"));
    tavrin.signal(SIGTERM);
    EXPECT_EQ(tavrin.waitForExit(ANSWER), 0) << tavrin.errorText();
    const std::string log = tavrin.readFile("Tavrin.log");
    EXPECT_EQ(log.rfind("Input:\nxboard\nOutput:\nfeature setboard=1\nInput:\nnew\n", 0), 0u)
        << log;
    EXPECT_TRUE(log.ends_with("Input:\nquit\n")) << log;
}

// A person at the console can still end the program with the signal.
TEST(FrontEndSignals, TerminationEndsAConsoleSession) {
    Process tavrin(TAVRIN_BINARY);
    ASSERT_TRUE(tavrin.writeLine("hello"));
    ASSERT_TRUE(tavrin.readLine(ANSWER).has_value());
    tavrin.signal(SIGTERM);
    EXPECT_EQ(tavrin.waitForExit(ANSWER), 128 + SIGTERM);
}
}  // namespace
