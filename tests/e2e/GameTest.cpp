// The game commands through the real program in a fresh working directory: a console game
// without thinking with its board pictures and log records, the search-mode names, set-up lines
// and their answers, illegal moves in both modes, the saved game file, "new", and "quit" while a
// pondering search that no mode change stopped still runs.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "tests/driver/MalformedSetups.h"
#include "tests/support/Process.h"

using namespace std::chrono_literals;

namespace {
// Generous, for sanitizer builds on a busy machine; a quiet period only where silence is the
// point.
constexpr auto ANSWER = 20s;
constexpr auto QUIET = 300ms;

const std::string SEPARATOR = "+---+---+---+---+---+---+---+---+\n";

// The board picture from its eight rows of cells, rank 8 first.
std::string picture(const std::vector<std::string>& ranks) {
    std::string text = SEPARATOR;
    for (const std::string& rank : ranks) text += rank + "|\n" + SEPARATOR;
    return text;
}

const std::string EMPTY_RANK = "|   |   |   |   |   |   |   |   ";
const std::string AFTER_E4_E5 =
    picture({"| *R| *N| *B| *Q| *K| *B| *N| *R", "| *P| *P| *P| *P|   | *P| *P| *P", EMPTY_RANK,
             "|   |   |   |   | *P|   |   |   ", "|   |   |   |   | P |   |   |   ", EMPTY_RANK,
             "| P | P | P | P |   | P | P | P ", "| R | N | B | Q | K | B | N | R "}) +
    "Eval: 0, phase: middle game.\n";
const std::string AFTER_E4 =
    picture({"| *R| *N| *B| *Q| *K| *B| *N| *R", "| *P| *P| *P| *P| *P| *P| *P| *P", EMPTY_RANK,
             EMPTY_RANK, "|   |   |   |   | P |   |   |   ", EMPTY_RANK,
             "| P | P | P | P |   | P | P | P ", "| R | N | B | Q | K | B | N | R "}) +
    "Eval: 30, phase: middle game.\n";
const std::string KINGS =
    picture({EMPTY_RANK, EMPTY_RANK, "|   |   |   |   | *K|   |   |   ", EMPTY_RANK, EMPTY_RANK,
             "|   |   |   |   | K |   |   |   ", EMPTY_RANK, EMPTY_RANK}) +
    "Eval: 0, phase: ending.\n";

void send(Process& tavrin, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) ASSERT_TRUE(tavrin.writeLine(line)) << line;
}

// Ends the session and returns everything printed since the last read.
std::string quit(Process& tavrin) {
    EXPECT_TRUE(tavrin.writeLine("quit"));
    EXPECT_EQ(tavrin.waitForExit(ANSWER), 0) << tavrin.errorText();
    return tavrin.readToEnd(ANSWER).value_or("(no end of output)");
}

// Everything after the banner line of a console session.
std::string afterBanner(const std::string& output) {
    EXPECT_EQ(output.rfind("Tavrin ver. 1.0, ", 0), 0u) << output;
    return output.substr(output.find('\n') + 1);
}

TEST(ConsoleGame, MovesOfBothSidesShowTheBoardAndAreLogged) {
    Process tavrin(TAVRIN_BINARY);
    send(tavrin, {"new", "force", "e2e4", "e7e5", "display", "hello", "e2e5"});
    const std::string output = quit(tavrin);
    EXPECT_EQ(afterBanner(output),
              AFTER_E4 + AFTER_E4_E5 + AFTER_E4_E5 + "Bad command: hello\nIllegal move: e2e5\n");
    const std::string banner = output.substr(0, output.find('\n') + 1);
    EXPECT_EQ(tavrin.readFile("Tavrin.log"),
              "Input:\nnew\nOutput:\n" + banner + "Input:\nforce\nInput:\ne2e4\nOutput:\n" +
                  AFTER_E4 + "Input:\ne7e5\nOutput:\n" + AFTER_E4_E5 +
                  "Input:\ndisplay\nOutput:\n" + AFTER_E4_E5 +
                  "Input:\nhello\nOutput:\nBad command: hello\nInput:\ne2e5\n" +
                  "Output:\nIllegal move: e2e5\nInput:\nquit\n");
}

TEST(ConsoleGame, ModeNamesAndTheLogTextOfModeFour) {
    Process tavrin(TAVRIN_BINARY);
    send(tavrin, {"threads 4", "threads 9", "threads 7", "threads 0", "threads 2"});
    const std::string output = quit(tavrin);
    EXPECT_EQ(afterBanner(output),
              "Two threads, parallel aspiration search\nOne thread, sequencial search\n");
    const std::string banner = output.substr(0, output.find('\n') + 1);
    EXPECT_EQ(tavrin.readFile("Tavrin.log"),
              "Input:\nthreads 4\nOutput:\n" + banner +
                  "Output:\nTwo threads with aspiration search\nInput:\nthreads 9\n"
                  "Input:\nthreads 7\nOutput:\nOne thread, sequencial search\n"
                  "Input:\nthreads 0\nInput:\nthreads 2\nInput:\nquit\n");

    Process protocol(TAVRIN_BINARY);
    send(protocol, {"xboard", "threads 4", "threads 8"});
    EXPECT_EQ(quit(protocol), "feature setboard=1\n");
}

// The set-up's side, move number and en-passant square show in the moves that follow it and in
// the record; a board that begins with a digit arrives as two items.
TEST(ConsoleGame, SetupLinesOfSevenAndEightItems) {
    Process tavrin(TAVRIN_BINARY);
    send(tavrin, {"setboard 8/8/4k3/8/8/4K3/8/8 w - - 0 60",
                  "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "d7d5",
                  "e4e5", "f7f5", "e5f6", "savegame 1 unfinished"});
    const std::string output = afterBanner(quit(tavrin));
    EXPECT_EQ(output.substr(0, KINGS.size() + AFTER_E4.size()), KINGS + AFTER_E4);
    EXPECT_EQ(output.find("Illegal"), std::string::npos) << output;
    const std::string pgn = tavrin.readFile("game1.pgn");
    EXPECT_TRUE(pgn.ends_with("\n[Result \"*\"]\n d7d5 2. e4e5 f7f5 3. e5f6 *\n")) << pgn;
    // The en-passant capture took the pawn on f5.
    EXPECT_TRUE(output.ends_with(
        picture({"| *R| *N| *B| *Q| *K| *B| *N| *R", "| *P| *P| *P|   | *P|   | *P| *P",
                 "|   |   |   |   |   | P |   |   ", "|   |   |   | *P|   |   |   |   ", EMPTY_RANK,
                 EMPTY_RANK, "| P | P | P | P |   | P | P | P ",
                 "| R | N | B | Q | K | B | N | R "}) +
        "Eval: 82, phase: middle game.\n"))
        << output;
}

TEST(ConsoleGame, MalformedSetupsAreNamedAndChangeNothing) {
    Process console(TAVRIN_BINARY);
    Process protocol(TAVRIN_BINARY);
    send(console, {"new", "force", "e2e4"});
    send(protocol, {"xboard", "new", "force", "e2e4"});
    std::string consoleAnswers, protocolAnswers;
    for (const MalformedSetup& c : malformedSetups()) {
        send(console, {"setboard " + c.line});
        send(protocol, {"setboard " + c.line});
        consoleAnswers += "Illegal position: " + c.problem + "\n";
        protocolAnswers += "tellusererror Illegal position\n";
    }
    send(console, {"display"});
    EXPECT_EQ(afterBanner(quit(console)), AFTER_E4 + consoleAnswers + AFTER_E4);
    send(protocol, {"display"});
    EXPECT_EQ(quit(protocol), "feature setboard=1\n" + protocolAnswers + AFTER_E4);
}

// While the engine plays Black an illegal move gets the answer and no reply of the engine.
TEST(ProtocolGame, IllegalMovesAreAnsweredAndNotThoughtAbout) {
    Process tavrin(TAVRIN_BINARY);
    send(tavrin, {"xboard", "e2e4", "new", "e2e5", "e7e5", "e1g1", "e2e4q"});
    EXPECT_EQ(tavrin.readLine(ANSWER), "feature setboard=1");
    for (const char* move : {"e2e4", "e2e5", "e7e5", "e1g1", "e2e4q"}) {
        EXPECT_EQ(tavrin.readLine(ANSWER), std::string("Illegal move: ") + move);
    }
    EXPECT_EQ(tavrin.readLine(QUIET), std::nullopt) << "the engine thought";
    EXPECT_EQ(quit(tavrin), "");
    EXPECT_NE(tavrin.readFile("Tavrin.log").find("Input:\ne2e5\nOutput:\nIllegal move: e2e5\n"),
              std::string::npos);
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    char text[16];
    std::strftime(text, sizeof text, "%Y.%m.%d", std::localtime(&now));
    return text;
}

TEST(SavedGame, FileWithTagsMovesAndResult) {
    const std::string before = today();
    Process tavrin(TAVRIN_BINARY);
    send(tavrin,
         {"xboard", "new", "force", "e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "savegame 7 whitewon",
          "savegame 8 draw", "savegame 9 blackwon", "savegame 10 WhiteWon"});
    EXPECT_EQ(quit(tavrin), "feature setboard=1\n");
    const std::string after = today();
    const std::vector<std::pair<std::string, std::string>> files = {
        {"game7.pgn", "1-0"}, {"game8.pgn", "1/2-1/2"}, {"game9.pgn", "0-1"}, {"game10.pgn", "*"}};
    for (const auto& [name, result] : files) {
        SCOPED_TRACE(name);
        const std::string round = name.substr(4, name.size() - 8);
        const std::string tail = "\"]\n[Round \"" + round +
                                 "\"]\n[White \"Opponent\"]\n[Black \"Tavrin\"]\n[Result \"" +
                                 result + "\"]\n1. e2e4 e7e5 2. g1f3 b8c6 3. f1b5 " + result + "\n";
        const std::string head = "[Event \"Computer chess game\"]\n[Site \"?\"]\n[Date \"";
        const std::string text = tavrin.readFile(name);
        EXPECT_TRUE(text == head + before + tail || text == head + after + tail) << text;
    }
}

TEST(SavedGame, NewStartsTheRecordAndTheBoardAgain) {
    Process tavrin(TAVRIN_BINARY);
    send(tavrin, {"xboard", "new", "force", "d2d4", "d7d5", "new", "force", "e2e4", "display",
                  "savegame 1 draw"});
    EXPECT_EQ(quit(tavrin), "feature setboard=1\n" + AFTER_E4);
    EXPECT_TRUE(tavrin.readFile("game1.pgn").ends_with("\"1/2-1/2\"]\n1. e2e4 1/2-1/2\n"));
}

// Pondering in an even mode starts two searches; after a change to an odd mode "quit" asks only
// the first to stop, and the program still ends at once.
TEST(ConcurrentQuit, EndsWhileASecondPonderingSearchRuns) {
    Process tavrin(TAVRIN_BINARY);
    send(tavrin, {"xboard", "nopost", "threads 2", "ponder on", "new", "time 3000", "go"});
    EXPECT_EQ(tavrin.readLine(ANSWER), "feature setboard=1");
    const std::string move = tavrin.readLine(ANSWER).value_or("");
    EXPECT_EQ(move.rfind("move ", 0), 0u) << move;
    send(tavrin, {"threads 1"});
    const auto quitAt = std::chrono::steady_clock::now();
    EXPECT_EQ(quit(tavrin), "");
    EXPECT_LT(std::chrono::steady_clock::now() - quitAt, 3s);
}
}  // namespace
