// Set-up and saved game in-process: the fields a set-up line sets and keeps, the walk of its
// board string, its castling and en-passant fields against the board, every malformed line
// refused without a change, and the PGN file with its tags, result texts and a file that cannot
// be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "board/Position.h"
#include "search/Search.h"
#include "tests/driver/EngineInspector.h"
#include "tests/driver/MalformedSetups.h"
#include "tests/support/Boards.h"

namespace {
// Runs scripts of commands through a fresh Session for each case and compares what they leave
// behind: the output, the engine's state, the position, the log and the saved files. A Session has
// worked through its input by the time its constructor returns, so whatever a case needs must be
// in place before that. The save tests therefore hand over a function that prepares the engine
// ahead of the commands. The set-up tests vary the line and check that an accepted one changes the
// right fields and that a refused one changes none.
const std::string BANNER(Engine::BANNER);
// What an xboard session prints when its commands bring no answer. Tests compare the whole output
// with it, so any extra line from an accepted set-up or save makes them fail.
const std::string HANDSHAKE = "feature setboard=1\n";
constexpr int MAX = std::numeric_limits<int>::max();
constexpr int MIN = std::numeric_limits<int>::min();

// The input is a script without the leading "xboard", so a row can run other commands before its
// set-up line.
struct FieldCase {
    std::string input;
    std::string fen;  // the board expected, with its rights and en-passant square
    // Fields that a row does not name take the default values of State, so a row lists what
    // differs from them.
    State expected;
};

// The count of moves made is the move number less one, reduced by the period length when there is
// one: 60 gives 59, and 59 % 40 = 19. A negative length follows the remainder of C++, so 59 % -7 =
// 3. Two rows sit at the edge of int: the smallest move number must stay where it is instead of
// wrapping when one is taken off, and with a period of -1 the result must be 0, since dividing the
// smallest int by -1 overflows.
TEST(Setup, FieldsOfTheLine) {
    const std::string start = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3";
    // Two bare kings with no rights and no en-passant square, so rows that use it differ in side
    // and counters alone.
    const std::string kings = "8/8/4k3/8/8/4K3/8/8 w - -";
    const std::vector<FieldCase> cases = {
        {"setboard " + start + " 0 1",
         start,
         {.moveOfWhite = false, .moveNumber = 1, .openingMoves = "?"}},
        {"setboard 8/8/4k3/8/8/4K3/8/8 w - - 0 60",
         kings,
         {.numberOfMoves = 59, .moveNumber = 60, .openingMoves = "?"}},
        {"level 40 5 0\nsetboard 8/8/4k3/8/8/4K3/8/8 w - - 0 60",
         kings,
         {.levelMoves = 40, .numberOfMoves = 19, .moveNumber = 60, .openingMoves = "?"}},
        {"level -7 5 0\nsetboard 8/8/4k3/8/8/4K3/8/8 w - - 0 60",
         kings,
         {.levelMoves = -7, .numberOfMoves = 3, .moveNumber = 60, .openingMoves = "?"}},
        {"setboard 8/8/4k3/8/8/4K3/8/8 w - - 0 0",
         kings,
         {.numberOfMoves = -1, .moveNumber = 0, .openingMoves = "?"}},
        {"setboard 8/8/4k3/8/8/4K3/8/8 w - - 0 -2147483648",
         kings,
         {.numberOfMoves = MIN, .moveNumber = MIN, .openingMoves = "?"}},
        {"level -1 5 0\nsetboard 8/8/4k3/8/8/4K3/8/8 w - - 0 -2147483648",
         kings,
         {.levelMoves = -1, .numberOfMoves = 0, .moveNumber = MIN, .openingMoves = "?"}},
        {"setboard 8/8/4k3/8/8/4K3/8/8 w - - 0 2147483647",
         kings,
         {.numberOfMoves = MAX - 1, .moveNumber = MAX, .openingMoves = "?"}},
        {"setboard 8/8/4k3/8/8/4K3/8/8 x - - 0 1",
         kings,  // any side but "w" is Black
         {.moveOfWhite = false, .moveNumber = 1, .openingMoves = "?"}},
        // The record, the clock and the engine's side stay; the engine plays neither side.
        {"new\nforce\ne2e4\ntime 500\nsetboard 8/8/4k3/8/8/4K3/8/8 b - - 99 7",
         kings,
         {.timeLeft = 5,
          .numberOfMoves = 6,
          .moveOfWhite = false,
          .moveNumber = 7,
          .gamePGN = "1. e2e4",
          .openingMoves = "?"}},
        {"new\nsetboard rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3",
         "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6",
         {.timeLeft = 300, .numberOfMoves = 2, .moveNumber = 3, .openingMoves = "?"}},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.input);
        // A marker in the game history, which is reached without an engine object and so outlives
        // a session. It must go in before the Session is built, because the set-up runs inside the
        // constructor; afterwards a repetition check must no longer find it.
        Search::storeHashCode(424242);
        const Session session("xboard\n" + c.input + "\n");
        EXPECT_EQ(session.output(), HANDSHAKE);
        // Pieces are placed in the order of the string, as the fixture places them.
        EXPECT_EQ(session.position().dumpObject(), boards::real(c.fen).dumpObject());
        EXPECT_EQ(session.state(), c.expected);
        EXPECT_FALSE(Search::checkRepetition(424242)) << "the game history was not emptied";
    }
}

// A '/' only passes to the next character, a rank ends when its eighth square is filled, and
// nothing after rank 1 is read: each of these is the start position.
TEST(Setup, BoardIsWalkedSquareBySquare) {
    const std::string ranks = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
    const std::vector<std::string> boards = {
        "rnbqkbnrpppppppp8888PPPPPPPPRNBQKBNR",
        ranks + "/",
        "rnbqkbnr//pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
        "/rnbq/kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
        ranks + "/8",
        ranks + "X",
        ranks + "\xc3\xa9",
    };
    const Position start = boards::real(boards::START);
    for (const std::string& board : boards) {
        SCOPED_TRACE(board);
        const Session session("xboard\nsetboard " + board + " w KQkq - 0 1\n");
        EXPECT_EQ(session.output(), HANDSHAKE);
        EXPECT_EQ(session.position().dumpObject(), start.dumpObject());
    }
}

// Squares count from a1 = 0 along the ranks, so e4 is 3 * 8 + 4 = 28 and d5 is 4 * 8 + 3 = 35. The
// field names the square behind the pawn, e3 = 20, yet the position stores the pawn's own square.
TEST(Setup, EnPassantSquareOfTheFieldIsThePawnBehindIt) {
    const Session e3("xboard\nsetboard 4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1\n");
    EXPECT_EQ(e3.position().pawnToCapture, 28);  // e4
    const Session d6("xboard\nsetboard 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1\n");
    EXPECT_EQ(d6.position().pawnToCapture, 35);  // d5
}

struct RightsCase {
    std::string board;
    std::string castles;
    // The expected rights in the order of the letters K, Q, k, q.
    bool whiteShort, whiteLong, blackShort, blackLong;
};

// A right is granted by its letter anywhere in the field, and only while its king and rook
// stand at home: the generator would castle with any right it is given.
TEST(Setup, CastlingRightsFromTheLettersThatTheBoardCanHonour) {
    // Kings and rooks all stand at home here, so in the rows with this board the letters alone
    // decide.
    const std::string home = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R";
    // The later rows ask for each right and let the board take some away. With a white rook on a8
    // and a black one on a1, both long rights go although a rook stands on each corner: its colour
    // must match too. An unknown letter, as in "Kx", is passed over without a refusal.
    const std::vector<RightsCase> cases = {
        {home, "KQkq", true, true, true, true},
        {home, "qkQK", true, true, true, true},
        {home, "kQ", false, true, true, false},
        {home, "Kx", true, false, false, false},
        {home, "-", false, false, false, false},
        {"r3k2r/8/8/8/8/8/8/R4K1R", "KQkq", false, false, true, true},    // king off e1
        {"r2k3r/8/8/8/8/8/8/R3K2R", "KQkq", true, true, false, false},    // king off e8
        {"r3k3/8/8/8/8/8/8/4K2R", "KQkq", true, false, false, true},      // rooks missing
        {"Rn2k2r/8/8/8/8/8/8/rN2K2R", "KQkq", true, false, true, false},  // the other side's rooks
        {"n3k2r/8/8/8/8/8/8/R3K2N", "KQkq", false, true, true, false},
    };
    for (const RightsCase& c : cases) {
        SCOPED_TRACE(c.board + " " + c.castles);
        const Session session("xboard\nsetboard " + c.board + " w " + c.castles + " - 0 1\n");
        EXPECT_EQ(session.output(), HANDSHAKE);
        const Position& p = session.position();
        EXPECT_EQ(p.whiteShortCastle, c.whiteShort);
        EXPECT_EQ(p.whiteLongCastle, c.whiteLong);
        EXPECT_EQ(p.blackShortCastle, c.blackShort);
        EXPECT_EQ(p.blackLongCastle, c.blackLong);
    }
}

// The en-passant square is kept only for a pawn of the side that has just moved, standing in
// front of an empty target; the generator would otherwise capture whatever stands there.
TEST(Setup, EnPassantFieldWithoutItsPawnIsDropped) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"4k3/8/8/8/4P3/8/8/4K3 b - e3", 28},
        {"4k3/8/8/8/4P3/8/8/4K3 w - e3", -1},    // White to move after White's own step
        {"4k3/8/8/8/8/8/8/4K3 b - e3", -1},      // no pawn
        {"4k3/8/8/8/4p3/8/8/4K3 b - e3", -1},    // Black's pawn
        {"4k3/8/8/8/4P3/4N3/8/4K3 b - e3", -1},  // target occupied
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", 35},
        {"4k3/8/8/3pP3/8/8/8/4K3 b - d6", -1},
        {"4k3/8/8/3PP3/8/8/8/4K3 w - d6", -1},
        {"4k3/8/3n4/3pP3/8/8/8/4K3 w - d6", -1},
        {"4k3/8/8/8/4P3/8/8/4K3 b - e4", -1},  // a target off rank 3 and 6
        {"4k3/8/8/4P3/8/8/8/4K3 b - e4", -1},  // though e5 holds what rank 3 would need
    };
    for (const auto& [fen, pawnToCapture] : cases) {
        SCOPED_TRACE(fen);
        const Session session("xboard\nsetboard " + fen + " 0 1\n");
        EXPECT_EQ(session.output(), HANDSHAKE);
        EXPECT_EQ(session.position().pawnToCapture, pawnToCapture);
    }
}

TEST(Setup, MalformedLinesAreRefusedWithoutAChange) {
    // Moves the engine away from its starting state first, with a move played and a time control
    // set. A refused line that reset the board, the record or the clock would then show as a
    // difference.
    const std::string game = "new\nforce\ne2e4\nlevel 40 5 0\n";
    for (const bool xboard : {false, true}) {
        for (const MalformedSetup& c : malformedSetups()) {
            SCOPED_TRACE(c.line);
            const std::string setup = (xboard ? "xboard\n" : "") + game;
            // The same script with and without the bad line: the first session supplies the
            // expected values, so they need not be written out for each mode.
            const Session before(setup);
            const Session after(setup + "setboard " + c.line + "\n");
            // The console names the problem, while xboard gets one fixed text for every row.
            const std::string answer = xboard ? "tellusererror Illegal position\n"
                                              : "Illegal position: " + c.problem + "\n";
            EXPECT_EQ(after.output(), before.output() + answer);
            EXPECT_EQ(after.state(), before.state());
            EXPECT_EQ(after.position().dumpObject(), before.position().dumpObject());
            const std::string log = after.log();
            // A find from the end that may start at position 0 alone is a test for a prefix: the
            // earlier log must still be there in full, with new text added behind it.
            EXPECT_EQ(log.rfind(before.log(), 0), 0u);
            EXPECT_TRUE(log.ends_with("\nOutput:\n" + answer)) << log;
        }
    }
}

// Without xboard a set-up line prints the board by itself, so display after it must print the same
// picture a second time.
TEST(Setup, ConsoleShowsTheBoardOfTheSetUp) {
    const std::string line = "setboard 8/8/4k3/8/8/4K3/8/8 w - - 0 60\n";
    const Session setup(line);
    const Session shown(line + "display\n");
    // Cuts off the banner to leave the picture. If the output were shorter than the banner, substr
    // would throw and the test would fail there.
    const std::string picture = setup.output().substr(BANNER.size());
    EXPECT_EQ(shown.output(), BANNER + picture + picture);
    // Takes the text from "Eval: " to the end, so this also checks that nothing follows the
    // evaluation line. A missing "Eval: " makes substr throw.
    EXPECT_EQ(picture.substr(picture.find("Eval: ")), "Eval: 0, phase: ending.\n");
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    // The date takes 10 characters and a closing zero, which fits in 16.
    char text[16];
    std::strftime(text, sizeof text, "%Y.%m.%d", std::localtime(&now));
    return text;
}

// The result appears twice, as a tag and behind the moves. The moves must bring their own closing
// blank; with an empty record the result then stands alone on its line.
std::string pgn(const std::string& round, const std::string& white, const std::string& black,
                const std::string& result, const std::string& moves) {
    return "[Event \"Computer chess game\"]\n[Site \"?\"]\n[Date \"" + today() + "\"]\n[Round \"" +
           round + "\"]\n[White \"" + white + "\"]\n[Black \"" + black + "\"]\n[Result \"" +
           result + "\"]\n" + moves + result + "\n";
}

struct SaveCase {
    std::string line;
    // Decides which of the two name tags carries the engine's name; the other one reads
    // "Opponent".
    bool computerWhite;
    std::string gamePGN;
    std::string file;
    std::string contents;
};

TEST(Savegame, TagsResultAndMoveText) {
    const std::string game = "1. e2e4 e7e5 2. g1f3";
    // The blank separates the record from the result in the file and is not part of the record
    // itself.
    const std::string moves = game + " ";
    // Result words are matched exactly: "WhiteWon" and other unknown words give "*". The number is
    // used as typed, so -2 leads to game-2.pgn. Saving twice under one number leaves the second
    // game alone in the file, not both.
    const std::vector<SaveCase> cases = {
        {"savegame 3 draw", false, game, "game3.pgn",
         pgn("3", "Opponent", "Tavrin", "1/2-1/2", moves)},
        {"savegame 1 whitewon", false, game, "game1.pgn",
         pgn("1", "Opponent", "Tavrin", "1-0", moves)},
        {"savegame 12 blackwon", true, game, "game12.pgn",
         pgn("12", "Tavrin", "Opponent", "0-1", moves)},
        {"savegame 1 unfinished", true, game, "game1.pgn",
         pgn("1", "Tavrin", "Opponent", "*", moves)},
        {"savegame 1 WhiteWon", false, game, "game1.pgn",
         pgn("1", "Opponent", "Tavrin", "*", moves)},
        {"savegame -2 draw", false, "", "game-2.pgn",
         pgn("-2", "Opponent", "Tavrin", "1/2-1/2", "")},
        // The thinking turn puts a blank before the engine's first move; it is kept.
        {"savegame 2 draw", true, " 1. d2d4 d7d5", "game2.pgn",
         pgn("2", "Tavrin", "Opponent", "1/2-1/2", " 1. d2d4 d7d5 ")},
        {"savegame 4 draw\nsavegame 4 blackwon", false, game, "game4.pgn",
         pgn("4", "Opponent", "Tavrin", "0-1", moves)},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Sets side and record directly, so that the expected file does not depend on moves being
        // played. The row is captured by reference, which holds because it outlives the session.
        const Session session("xboard\n" + c.line + "\n", [&c](Engine& e) {
            EngineInspector::setComputerWhite(e, c.computerWhite);
            EngineInspector::setGameRecord(e, c.gamePGN);
        });
        EXPECT_EQ(session.output(), HANDSHAKE);
        EXPECT_EQ(readFile(session.folder() / c.file), c.contents);
        // Saving must not write the closing blank back into the record, or later moves and saves
        // would carry it along.
        EXPECT_EQ(session.state().gamePGN, c.gamePGN);
    }
}

TEST(Savegame, FileThatCannotBeWrittenCostsTheGameNothing) {
    // Capturing must begin before the session is built, since the failed save reports its error
    // during construction.
    testing::internal::CaptureStderr();
    const Session session("xboard\nnew\nforce\ne2e4\nsavegame 5 draw\ne7e5\n", [](Engine& e) {
        // A directory under the name of the game file makes opening it for writing fail, whatever
        // rights the user running the test has.
        std::filesystem::create_directory(EngineInspector::folder(e) / "game5.pgn");
    });
    const std::string error = testing::internal::GetCapturedStderr();
    // The text after the prefix depends on the system, so it is left open. The prefix, a single
    // line end and its place at the end together show that exactly one line was written.
    EXPECT_EQ(error.rfind("Tavrin: cannot write the game file game5.pgn: ", 0), 0u) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_TRUE(error.ends_with("\n")) << error;
    EXPECT_EQ(session.output(), HANDSHAKE);
    // The move sent after the failed save is in the record, so the game went on with its moves
    // intact.
    EXPECT_EQ(session.state().gamePGN, "1. e2e4 e7e5");
}
}  // namespace
