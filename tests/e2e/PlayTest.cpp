// The thinking turn through the real program: protocol and console games with their move,
// report, elapsed-time, board and clock lines and log records, mated and stalemated sides, the
// opening book, pondering, and every search mode playing legal moves on tiny clocks. Every
// suite runs search threads in the program, so every suite is a "Concurrent" one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/Position.h"
#include "tests/support/Boards.h"
#include "tests/support/Process.h"

using namespace std::chrono_literals;

namespace {
// Generous, for sanitizer builds on a busy machine.
constexpr auto ANSWER = 30s;

const std::string START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const std::string CLOCK_HINT =
    "If there is a difference use the time command to correct the remaining time.";

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The game as the test follows it, to judge the engine's moves with the board's generator.
class Game final {
public:
    explicit Game(const std::string& setup = START) {
        const boards::Setup parsed = boards::parse(setup);
        board = parsed.position;
        whiteToMove = parsed.whiteToMove;
    }

    // The legal moves of the side to move as move texts (promotions without their letter).
    std::vector<std::string> legalMoves() const {
        std::vector<std::string> texts;
        for (std::int16_t move : legalCodes()) {
            texts.push_back(Position::moveToString(move, whiteToMove));
        }
        return texts;
    }
    bool isLegal(const std::string& text) const {
        const std::vector<std::string> moves = legalMoves();
        return std::find(moves.begin(), moves.end(), text) != moves.end();
    }
    void play(const std::string& text) {
        Position view = board;
        if (!whiteToMove) view.invertPosition();
        for (std::int16_t move : legalCodes()) {
            if (Position::moveToString(move, whiteToMove) != text) continue;
            view.makeMove(move, Position::WHITE_QUEEN);
            if (!whiteToMove) view.invertPosition();
            board = view;
            whiteToMove = !whiteToMove;
            return;
        }
        ADD_FAILURE() << "not a legal move here: " << text;
    }

private:
    std::vector<std::int16_t> legalCodes() const {
        Position view = board;
        if (!whiteToMove) view.invertPosition();
        std::array<std::int16_t, Position::MAX_GENERATED> moves{};
        const int n = view.generateMoves(moves.data(), false);
        std::vector<std::int16_t> legal;
        for (int i = 0; i < n; ++i) {
            const auto move = static_cast<std::int16_t>(moves[i] & 4095);
            Position after = view;
            after.makeMove(move, Position::WHITE_QUEEN);
            if (!after.attackedWhiteKing()) legal.push_back(move);
        }
        return legal;
    }

    Position board;
    bool whiteToMove = true;
};

// The lines read up to the first one that matches, and that one.
struct Reading {
    std::vector<std::string> before;
    std::string line;
};

std::optional<Reading> readUntil(Process& tavrin,
                                 const std::function<bool(const std::string&)>& match) {
    Reading reading;
    const auto deadline = std::chrono::steady_clock::now() + ANSWER;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto line = tavrin.readLine(ANSWER);
        if (!line) return std::nullopt;
        if (match(*line)) {
            reading.line = *line;
            return reading;
        }
        reading.before.push_back(*line);
    }
    return std::nullopt;
}

bool isMoveLine(const std::string& line) { return startsWith(line, "move "); }

// The engine's reply: the move text of the next move line; the lines before it are kept.
std::string replyOf(Process& tavrin, std::vector<std::string>* before = nullptr) {
    const auto reading = readUntil(tavrin, isMoveLine);
    if (!reading) {
        ADD_FAILURE() << "no move line; error output: " << tavrin.errorText();
        return "";
    }
    if (before != nullptr) *before = reading->before;
    return reading->line.substr(5);
}

// Whether `text` has the shape of `pattern`: literal text with the placeholders {n} (an
// integer, perhaps negative), {w} (a word without blanks) and {*} (anything to the end).
bool fits(std::string_view text, std::string_view pattern) {
    while (!pattern.empty()) {
        if (pattern.starts_with("{*}")) return true;
        if (pattern.starts_with("{n}") || pattern.starts_with("{w}")) {
            std::size_t end = pattern[1] == 'n' && text.starts_with('-') ? 1 : 0;
            const std::size_t begin = end;
            while (end < text.size() &&
                   (pattern[1] == 'n' ? std::isdigit(static_cast<unsigned char>(text[end])) != 0
                                      : text[end] != ' ')) {
                ++end;
            }
            if (end == begin) return false;
            text.remove_prefix(end);
            pattern.remove_prefix(3);
            continue;
        }
        if (!text.starts_with(pattern[0])) return false;
        text.remove_prefix(1);
        pattern.remove_prefix(1);
    }
    return text.empty();
}

const std::string PROTOCOL_REPORT = "{n} {n} {n} {n} T:{w} ({n}, {n}){*}";
const std::string CONSOLE_REPORT =
    "Thread: {w} ({n}, {n}), depth: {n}, eval: {n}, time: {n}ms, nodes: {n}, pv:{*}";

void handshake(Process& tavrin) {
    ASSERT_TRUE(tavrin.writeLine("xboard"));
    ASSERT_EQ(tavrin.readLine(ANSWER), "feature setboard=1");
}

// Writes each line; a program that no longer reads fails the test.
void send(Process& tavrin, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) ASSERT_TRUE(tavrin.writeLine(line)) << line;
}

void quit(Process& tavrin) {
    ASSERT_TRUE(tavrin.writeLine("quit"));
    EXPECT_EQ(tavrin.waitForExit(ANSWER), 0) << tavrin.errorText();
}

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

// Modes 5 to 7 test the time before their first probe without exempting depth 1, so with no
// time left they make no move; values outside 1 to 8 search nothing at all.
TEST(ConcurrentSearchModesWithoutTime, OnlyModesThatAlwaysSearchDepthOneMove) {
    Process tavrin(TAVRIN_BINARY);
    handshake(tavrin);
    for (int mode : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
        SCOPED_TRACE(mode);
        const std::string threads = "threads " + std::to_string(mode);
        send(tavrin, {threads, "new", "time 0", "go", "display"});
        const auto reading =
            readUntil(tavrin, [](const std::string& l) { return startsWith(l, "Eval: "); });
        ASSERT_TRUE(reading);
        const bool moved = std::any_of(reading->before.begin(), reading->before.end(), isMoveLine);
        EXPECT_EQ(moved, mode >= 1 && mode <= 8 && (mode < 5 || mode > 7));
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
