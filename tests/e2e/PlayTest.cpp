// The thinking turn through the real program: protocol and console games with their move,
// report, elapsed-time, board and clock lines and log records, mated and stalemated sides, the
// opening book, and pondering. Every suite runs search threads in the program, so every suite
// is a "Concurrent" one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/PlaySession.h"
#include "tests/support/Process.h"

using namespace std::chrono_literals;
using namespace play;

namespace {

// A protocol game: the engine answers as Black, shows its thinking only with "post", plays
// the side to move at "go", and logs its move lines but not the report lines.
TEST(ConcurrentProtocolPlay, AnswersMovesWithAndWithoutThinkingOutput) {
    Process tavrin(TAVRIN_BINARY);
    handshake(tavrin);
    Game game;
    send(tavrin, {"new", "level 40 1 0", "time 100", "post", "e2e4"});
    game.play("e2e4");
    std::vector<std::string> before;
    const std::string first = replyOf(tavrin, &before);
    EXPECT_TRUE(game.isLegal(first)) << first;
    ASSERT_FALSE(before.empty()) << "no report line with post on";
    for (const std::string& line : before) {
        EXPECT_TRUE(fits(line, PROTOCOL_REPORT)) << line;
    }
    game.play(first);

    const std::string second = game.legalMoves().front();
    send(tavrin, {"nopost", second});
    game.play(second);
    const std::string reply = replyOf(tavrin, &before);
    EXPECT_TRUE(game.isLegal(reply)) << reply;
    EXPECT_TRUE(before.empty()) << before.front();
    game.play(reply);

    // After "force" the engine stays silent until "go" makes it play the side to move.
    const std::string third = game.legalMoves().front();
    send(tavrin, {"force", third, "go"});
    game.play(third);
    const std::string answer = replyOf(tavrin);
    EXPECT_TRUE(game.isLegal(answer)) << answer;
    quit(tavrin);
    EXPECT_EQ(tavrin.readToEnd(ANSWER), "");

    const std::string log = tavrin.readFile("Tavrin.log");
    EXPECT_NE(log.find("Input:\ne2e4\nOutput:\nmove " + first + "\nInput:\nnopost\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Input:\ngo\nOutput:\nmove " + answer + "\nInput:\nquit\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("T:"), std::string::npos) << "a report line was logged";
}

// A console turn: the move line, the elapsed time, the board with its evaluation line, and
// the clock, each an output record of the log, the clock lines together.
TEST(ConcurrentConsolePlay, TurnLinesInOrderAndAsLogRecords) {
    Process tavrin(TAVRIN_BINARY);
    send(tavrin, {"new", "time 250", "e2e4"});
    ASSERT_TRUE(readUntil(tavrin, [](const std::string& l) { return startsWith(l, "Eval: "); }))
        << "no board after the opponent's move";
    std::vector<std::string> before;
    const std::string reply = replyOf(tavrin, &before);
    Game game;
    game.play("e2e4");
    EXPECT_TRUE(game.isLegal(reply)) << reply;
    ASSERT_FALSE(before.empty());
    for (const std::string& line : before) {
        EXPECT_TRUE(fits(line, CONSOLE_REPORT)) << line;
    }

    const std::string elapsed = tavrin.readLine(ANSWER).value_or("");
    EXPECT_TRUE(fits(elapsed, "Elapsed time: {n}ms")) << elapsed;
    const auto board =
        readUntil(tavrin, [](const std::string& l) { return startsWith(l, "Eval: "); });
    ASSERT_TRUE(board);
    EXPECT_EQ(board->before.size(), 17u);  // eight ranks between nine rules
    EXPECT_TRUE(fits(board->line, "Eval: {n}, phase: {*}") && board->line.ends_with("."))
        << board->line;
    // 2 s on the clock: the 62 ms allotment is charged as 0 s.
    EXPECT_EQ(tavrin.readLine(ANSWER), "On my clock is: 0min. 2s.");
    EXPECT_EQ(tavrin.readLine(ANSWER), CLOCK_HINT);
    quit(tavrin);

    std::string picture;
    for (const std::string& line : board->before) picture += line + "\n";
    const std::string record = "Output:\nmove " + reply + "\nOutput:\n" + elapsed + "\nOutput:\n" +
                               picture + board->line + "\nOutput:\nOn my clock is: 0min. 2s.\n" +
                               CLOCK_HINT + "\nInput:\nquit\n";
    const std::string log = tavrin.readFile("Tavrin.log");
    EXPECT_NE(log.find(record), std::string::npos) << log;
}

// A king in double check among many pieces: its two steps, generated after every queen's
// moves, are found and one of them is played, in both modes.
TEST(ConcurrentCrowdedPlay, KingInDoubleCheckStepsOut) {
    const std::string setup = "setboard 1Q4Q1/R3Q3/Q1Q4Q/Q4Q2/3Q3R/1Q4Qr/bp1QQn2/kn5K w - - 0 1";
    for (const bool protocol : {true, false}) {
        SCOPED_TRACE(protocol ? "protocol" : "console");
        Process tavrin(TAVRIN_BINARY);
        if (protocol) handshake(tavrin);
        send(tavrin, {setup, "time 100", "go"});
        const std::string reply = replyOf(tavrin);
        EXPECT_TRUE(reply == "h1g1" || reply == "h1g2") << reply;
        quit(tavrin);
    }
}

struct NoMoveCase {
    const char* name;
    std::string setup;
    std::string word;
};

class ConcurrentNoLegalMove : public ::testing::TestWithParam<NoMoveCase> {};

// A side without a legal move: the word instead of a move line, the clock still charged, the
// game record left as it was, and a deepening that stops at its depth limit although every
// depth takes no time.
TEST_P(ConcurrentNoLegalMove, ShowsTheWordAndMakesNoMove) {
    Process tavrin(TAVRIN_BINARY);
    send(tavrin, {"level 0 1 0", "setboard " + GetParam().setup, "go"});
    const auto reading = readUntil(tavrin, [](const std::string& l) {
        return l == "Checkmate" || l == "Stalemate" || isMoveLine(l);
    });
    ASSERT_TRUE(reading) << tavrin.errorText();
    EXPECT_EQ(reading->line, GetParam().word);
    std::vector<std::string> reports;
    for (const std::string& line : reading->before) {
        if (startsWith(line, "Thread: ")) reports.push_back(line);
    }
    ASSERT_EQ(reports.size(), 50u);
    EXPECT_NE(reports.back().find(", depth: 50, "), std::string::npos) << reports.back();

    EXPECT_TRUE(startsWith(tavrin.readLine(ANSWER).value_or(""), "Elapsed time: "));
    ASSERT_TRUE(readUntil(tavrin, [](const std::string& l) { return startsWith(l, "Eval: "); }));
    EXPECT_EQ(tavrin.readLine(ANSWER), "On my clock is: 0min. 59s.");  // 1200 ms charged as 1 s
    EXPECT_EQ(tavrin.readLine(ANSWER), CLOCK_HINT);
    ASSERT_TRUE(tavrin.writeLine("savegame 1 draw"));
    quit(tavrin);
    const std::string pgn = tavrin.readFile("game1.pgn");
    EXPECT_TRUE(pgn.ends_with("[Result \"1/2-1/2\"]\n1/2-1/2\n")) << pgn;
}

INSTANTIATE_TEST_SUITE_P(
    Sides, ConcurrentNoLegalMove,
    ::testing::Values(NoMoveCase{"WhiteMated", "k7/8/8/8/8/8/5PPP/r5K1 w - - 0 1", "Checkmate"},
                      NoMoveCase{"BlackMated", "R5k1/5ppp/8/8/8/8/8/K7 b - - 0 1", "Checkmate"},
                      NoMoveCase{"WhiteStalemated", "k7/8/8/8/8/8/5q2/7K w - - 0 1", "Stalemate"},
                      NoMoveCase{"BlackStalemated", "7k/5Q2/8/8/8/8/8/K7 b - - 0 1", "Stalemate"}),
    [](const auto& info) { return std::string(info.param.name); });

// The book answers while the game follows it, for either side, without a search; it falls
// silent once the game leaves it, and after a set-up.
TEST(ConcurrentBookPlay, AnswersFromTheBookUntilTheGameLeavesIt) {
    Process tavrin(TAVRIN_BINARY, [](const std::filesystem::path& work) {
        std::ofstream book(work / "TavrinBook.txt");
        for (int i = 0; i < 3; ++i) book << "e2e4e7e5g1f3b8c6\n";
    });
    handshake(tavrin);
    const auto bookReply = [&tavrin](const std::string& line) {
        EXPECT_TRUE(tavrin.writeLine(line));
        std::vector<std::string> before;
        const std::string reply = replyOf(tavrin, &before);
        EXPECT_TRUE(before.empty()) << "searched: " << before.front();
        return reply;
    };
    ASSERT_TRUE(tavrin.writeLine("new"));
    ASSERT_TRUE(tavrin.writeLine("time 100"));
    EXPECT_EQ(bookReply("e2e4"), "e7e5");
    EXPECT_EQ(bookReply("g1f3"), "b8c6");
    ASSERT_TRUE(tavrin.writeLine("savegame 1 unfinished"));

    ASSERT_TRUE(tavrin.writeLine("new"));
    ASSERT_TRUE(tavrin.writeLine("time 100"));
    EXPECT_EQ(bookReply("go"), "e2e4");
    EXPECT_EQ(bookReply("e7e5"), "g1f3");
    ASSERT_TRUE(tavrin.writeLine("savegame 2 unfinished"));

    Game game;
    for (const char* move : {"e2e4", "e7e5", "g1f3", "a7a6"}) game.play(move);
    std::vector<std::string> before;
    ASSERT_TRUE(tavrin.writeLine("a7a6"));
    const std::string left = replyOf(tavrin, &before);
    EXPECT_TRUE(game.isLegal(left)) << left;
    EXPECT_FALSE(before.empty()) << "no search after the game left the book";

    send(tavrin, {"setboard " + START, "go"});
    EXPECT_TRUE(Game().isLegal(replyOf(tavrin, &before)));
    EXPECT_FALSE(before.empty()) << "the book answered after a set-up";
    quit(tavrin);

    EXPECT_TRUE(tavrin.readFile("game1.pgn").ends_with("\n1. e2e4 e7e5 2. g1f3 b8c6 *\n"));
    EXPECT_TRUE(tavrin.readFile("game2.pgn").ends_with("\n 1. e2e4 e7e5 2. g1f3 *\n"));
}

struct UnplayableCase {
    const char* name;
    const char* line;  // the book's one opening, three times
};

class ConcurrentUnplayableBook : public ::testing::TestWithParam<UnplayableCase> {};

// A book reply that cannot be played here is no reply: the turn searches and plays a legal
// move, and the position stays whole for the turns after it.
TEST_P(ConcurrentUnplayableBook, RepliesAreSearchedInstead) {
    const std::string line = GetParam().line;
    Process tavrin(TAVRIN_BINARY, [&line](const std::filesystem::path& work) {
        std::ofstream book(work / "TavrinBook.txt");
        for (int i = 0; i < 3; ++i) book << line << "\n";
    });
    handshake(tavrin);
    send(tavrin, {"new", "time 100", "post", "go"});
    Game game;
    std::vector<std::string> before;
    const std::string reply = replyOf(tavrin, &before);
    EXPECT_TRUE(game.isLegal(reply)) << reply;
    EXPECT_FALSE(before.empty()) << "no search";
    game.play(reply);
    const std::string answer = game.legalMoves().front();
    game.play(answer);
    ASSERT_TRUE(tavrin.writeLine(answer));
    EXPECT_TRUE(game.isLegal(replyOf(tavrin)));
    quit(tavrin);
}

INSTANTIATE_TEST_SUITE_P(Lines, ConcurrentUnplayableBook,
                         ::testing::Values(UnplayableCase{"CapturesTheOpponentsKing", "e1e8e7e5"},
                                           UnplayableCase{"NotAMoveOfThePiece", "e2e5e7e5"},
                                           UnplayableCase{"FromAnEmptySquare", "e4e5e7e5"},
                                           UnplayableCase{"NoMoveText", "z9e4e7e5"},
                                           UnplayableCase{"TooShort", "e2e"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PonderCase {
    int mode;
    std::vector<std::string> names;  // the ponder searches' names with their windows
};

class ConcurrentPondering : public ::testing::TestWithParam<PonderCase> {};

// The ponder searches report after the move; "quit" ends the program while they run.
TEST_P(ConcurrentPondering, ReportsAfterTheMoveAndQuitsPromptly) {
    Process tavrin(TAVRIN_BINARY);
    handshake(tavrin);
    const std::string threads = "threads " + std::to_string(GetParam().mode);
    send(tavrin, {threads, "ponder on", "new", "time 100", "post", "e2e4"});
    const std::string reply = replyOf(tavrin);
    std::vector<std::string> missing = GetParam().names;
    while (!missing.empty()) {
        const auto ponder = readUntil(tavrin, [&missing](const std::string& l) {
            return std::any_of(missing.begin(), missing.end(), [&l](const std::string& name) {
                return l.find(" T:" + name) != std::string::npos;
            });
        });
        ASSERT_TRUE(ponder) << "no ponder report " << missing.front();
        EXPECT_TRUE(fits(ponder->line, PROTOCOL_REPORT)) << ponder->line;
        std::erase_if(missing, [&ponder](const std::string& name) {
            return ponder->line.find(" T:" + name) != std::string::npos;
        });
    }

    // A longer turn makes the next ponder search a deep one, still running at "quit".
    Game game;
    game.play("e2e4");
    game.play(reply);
    ASSERT_TRUE(tavrin.writeLine("time 2000"));
    ASSERT_TRUE(tavrin.writeLine(game.legalMoves().front()));
    replyOf(tavrin);
    const auto quitAt = std::chrono::steady_clock::now();
    quit(tavrin);
    EXPECT_LT(std::chrono::steady_clock::now() - quitAt, 5s);
}

INSTANTIATE_TEST_SUITE_P(Modes, ConcurrentPondering,
                         ::testing::Values(PonderCase{1, {"1\" (-30000, 30000)"}},
                                           PonderCase{2, {"1\" (-30000, ", "2\" ("}}),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

}  // namespace
