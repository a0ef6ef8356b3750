// The game handlers in-process: the board and game record after the opponent's moves, the
// legality test that keeps an illegal move from touching the game, "new", the search-mode names
// with their log text, the board display, and which pondering searches "ponder" and the end of
// the session ask to stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/Legal.h"
#include "board/Position.h"
#include "search/Search.h"
#include "tests/driver/EngineInspector.h"
#include "tests/support/Boards.h"

namespace {
const std::string BANNER(Engine::BANNER);
// The handshake keeps the banner out of the output, and "force" after "new" lets a test enter the
// moves of both sides without the engine answering.
const std::string NEW_GAME = "xboard\nnew\nforce\n";

// Squares, castling rights and the en-passant square; the piece lists' order is not compared.
void expectBoard(const Position& actual, const std::string& fen) {
    // The expected board is built from the FEN on its own, without the move handler under test.
    // Each check carries the FEN, so a failure tells which board was meant.
    const Position expected = boards::real(fen);
    EXPECT_EQ(actual.toString(), expected.toString()) << fen;
    EXPECT_EQ(actual.whiteShortCastle, expected.whiteShortCastle) << fen;
    EXPECT_EQ(actual.whiteLongCastle, expected.whiteLongCastle) << fen;
    EXPECT_EQ(actual.blackShortCastle, expected.blackShortCastle) << fen;
    EXPECT_EQ(actual.blackLongCastle, expected.blackLongCastle) << fen;
    EXPECT_EQ(actual.pawnToCapture, expected.pawnToCapture) << fen;
    EXPECT_EQ(actual.getMaterialBalance(), expected.getMaterialBalance()) << fen;
}

std::string lines(const std::string& words) {
    std::string text;
    // Turns "e2e4 e7e5" into two input lines; the last move gets its line end from the return
    // statement.
    for (const char c : words) text += c == ' ' ? '\n' : c;
    return text + "\n";
}

struct Game {
    std::string setup;  // lines before the moves
    std::string moves;  // one move a line
    std::string fen;    // the board afterwards
    std::string gamePGN;
    // The number of the move to be played next: 1 after "e2e4" alone, since Black's half is still
    // open, and 2 after "e2e4 e7e5 g1f3".
    int moveNumber;
    bool moveOfWhite;
};

TEST(MoveCommand, MovesOfBothSidesReachTheBoardAndTheRecord) {
    // Each side has a pawn one step from promotion, so a single pair of moves tests both colours.
    const std::string promotions = "xboard\nsetboard 8/4P2k/8/8/8/8/3p4/K7 w - - 0 1\n";
    // The boards show what a move does beyond its two squares: castling on either side also moves
    // the rook, e5d6 and e4d3 remove the pawn passed en passant, and king moves clear the castling
    // rights. A promotion without a letter makes a queen, but the record keeps the move as it was
    // typed, "e7e8" and not "e7e8q".
    const std::vector<Game> games = {
        {NEW_GAME, "e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", "1. e2e4", 1,
         false},
        {NEW_GAME, "e2e4 e7e5 g1f3", "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -",
         "1. e2e4 e7e5 2. g1f3", 2, false},
        {NEW_GAME, "e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 e1g1 e8g8",
         "rnbq1rk1/pppp1ppp/5n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 w - -",
         "1. e2e4 e7e5 2. g1f3 g8f6 3. f1c4 f8c5 4. e1g1 e8g8", 5, true},
        {NEW_GAME, "d2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7 e1c1 e8c8",
         "2kr1bnr/pppqpppp/2n5/3p1b2/3P1B2/2N5/PPPQPPPP/2KR1BNR w - -",
         "1. d2d4 d7d5 2. b1c3 b8c6 3. c1f4 c8f5 4. d1d2 d8d7 5. e1c1 e8c8", 6, true},
        {NEW_GAME, "e2e4 a7a6 e4e5 d7d5 e5d6",
         "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq -",
         "1. e2e4 a7a6 2. e4e5 d7d5 3. e5d6", 3, false},
        {NEW_GAME, "a2a3 e7e5 a3a4 e5e4 d2d4 e4d3",
         "rnbqkbnr/pppp1ppp/8/8/P7/3p4/1PP1PPPP/RNBQKBNR w KQkq -",
         "1. a2a3 e7e5 2. a3a4 e5e4 3. d2d4 e4d3", 4, true},
        {NEW_GAME, "e2e4 e7e5 e1e2 e8e7", "rnbq1bnr/ppppkppp/8/4p3/4P3/8/PPPPKPPP/RNBQ1BNR w - -",
         "1. e2e4 e7e5 2. e1e2 e8e7", 3, true},
        {promotions, "e7e8n d2d1r", "4N3/7k/8/8/8/8/8/K2r4 w - -", "1. e7e8n d2d1r", 2, true},
        {promotions, "e7e8 d2d1", "4Q3/7k/8/8/8/8/8/K2q4 w - -", "1. e7e8 d2d1", 2, true},
        {promotions, "e7e8b d2d1q", "4B3/7k/8/8/8/8/8/K2q4 w - -", "1. e7e8b d2d1q", 2, true},
        {promotions, "e7e8q d2d1n", "4Q3/7k/8/8/8/8/8/K2n4 w - -", "1. e7e8q d2d1n", 2, true},
        {promotions, "e7e8r d2d1b", "4R3/7k/8/8/8/8/8/K2b4 w - -", "1. e7e8r d2d1b", 2, true},
    };
    for (const Game& g : games) {
        SCOPED_TRACE(g.moves);
        const Session session(g.setup + lines(g.moves));
        // Nothing but the handshake means that no move was refused and that the engine made none
        // of its own.
        EXPECT_EQ(session.output(), "feature setboard=1\n");
        expectBoard(session.position(), g.fen);
        const State state = session.state();
        EXPECT_EQ(state.gamePGN, g.gamePGN);
        EXPECT_EQ(state.moveNumber, g.moveNumber);
        EXPECT_EQ(state.moveOfWhite, g.moveOfWhite);
        // The key is the moves run together, as the opening book takes them. After setboard it
        // starts with "?", so "e7e8 d2d1" becomes "?e7e8d2d1", which no book line starting with a
        // move can match.
        std::string key = g.moves;
        std::erase(key, ' ');
        EXPECT_EQ(state.openingMoves, g.setup == NEW_GAME ? key : "?" + key);
    }
}

struct Refused {
    std::string setup;
    std::string move;
};

// Every refusal is one answer and no change at all: not the board, the record nor the sides.
TEST(MoveCommand, IllegalMovesChangeNothing) {
    // Adds the en-passant field and both counters, so the texts passed in stop after the castling
    // field: "w K" becomes "w K - 0 1".
    const auto at = [](const std::string& fen) { return "xboard\nsetboard " + fen + " - 0 1\n"; };
    // Most castling rows differ in one detail only. The black rook on f2 covers the square the
    // king crosses, on g2 the one it reaches and on e2 the one it leaves, while the row without a
    // rook lacks just the castling right.
    const std::vector<Refused> cases = {
        {"xboard\n", "e2e4"},  // no game set up: the board is empty
        {NEW_GAME, "e3e4"},    // from an empty square
        {NEW_GAME, "e7e5"},    // Black's pawn on White's move
        {NEW_GAME, "g1g3"},
        {NEW_GAME, "e2e5"},
        {NEW_GAME, "a1a3"},  // through its own pawn
        {NEW_GAME, "e1g1"},  // castling through pieces
        {NEW_GAME, "e2e4q"},  // a promotion letter on a pawn's step
        {NEW_GAME + "e2e4\n", "d7d4"},
        {NEW_GAME + "e2e4\n", "e2e4"},  // White's move again on Black's turn
        {at("4k3/4r3/8/8/8/8/4B3/4K3 w -"), "e2d3"},  // pinned
        {at("4k3/8/8/8/8/8/5r2/4K3 w -"), "e1e2"},    // into check
        {at("4k3/8/8/8/8/8/5r2/4K2R w K"), "e1g1"},   // through an attacked square
        {at("4k3/8/8/8/8/8/6r1/4K2R w K"), "e1g1"},   // into check
        {at("4k3/8/8/8/8/8/4r3/4K2R w K"), "e1g1"},   // out of check
        {at("4k3/8/8/8/8/8/8/4K2R w -"), "e1g1"},     // without the right
        {at("4k3/R7/8/8/8/8/8/4K3 w -"), "a7a8q"},    // a rook does not promote
        {at("4k3/8/8/8/8/8/8/4KR2 b -"), "e8f8"},     // Black into check
        {at("4k3/8/8/8/8/8/8/4KR2 b -"), "e8e7q"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.setup + c.move);
        // This session gets the same set-up without the move. Whatever differs between the two
        // engines afterwards must come from the refused move.
        const Session before(c.setup);
        const Session after(c.setup + c.move + "\n");
        EXPECT_EQ(after.output(), before.output() + "Illegal move: " + c.move + "\n");
        EXPECT_EQ(after.state(), before.state());
        // Whole dumps can be compared, stricter than expectBoard, because both positions were
        // reached by the same commands.
        EXPECT_EQ(after.position().dumpObject(), before.position().dumpObject());
    }
}

// The position with the most legal moves there are: every one of them is taken from the
// opponent, the last-generated king and bishop moves (f1e2, g1h2) among them.
TEST(MoveCommand, EveryMoveOfTheMostCrowdedPositionIsAccepted) {
    const std::string fen = "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1";
    std::array<std::int16_t, Position::MAX_GENERATED> moves{};
    const int n = legal::legalMoves(boards::real(fen), moves.data());
    ASSERT_EQ(n, 218);
    std::string input = "xboard\n";
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i) {
        texts.push_back(Position::moveToString(moves[i], true));
        input += "setboard " + fen + "\n" + texts.back() + "\n";
    }
    ASSERT_NE(std::find(texts.begin(), texts.end(), "f1e2"), texts.end());
    ASSERT_NE(std::find(texts.begin(), texts.end(), "g1h2"), texts.end());
    const Session session(input);
    EXPECT_EQ(session.output(), "feature setboard=1\n");
    const std::string record = session.state().gamePGN;
    for (const std::string& text : texts) {
        EXPECT_NE(record.find("1. " + text), std::string::npos) << text;
    }
}

TEST(MoveCommand, IllegalMoveIsOneRecordInConsoleModeToo) {
    // No game was set up, so the board is empty and the move has no piece to make it. The banner
    // comes after the first line, "force", and the refusal must give exactly one output record of
    // its own.
    const Session session("force\ne2e4\nquit\n");
    EXPECT_EQ(session.output(), BANNER + "Illegal move: e2e4\n");
    EXPECT_EQ(session.log(), "Input:\nforce\nOutput:\n" + BANNER +
                                 "Input:\ne2e4\nOutput:\nIllegal move: e2e4\nInput:\nquit\n");
}

// A legal promotion without a letter, and a legal move that is not one, in the same position.
TEST(MoveCommand, RookReachingTheLastRankWithoutLetterIsLegal) {
    const Session session("xboard\nsetboard 4k3/R7/8/8/8/8/8/4K3 w - - 0 1\na7a8\n");
    EXPECT_EQ(session.output(), "feature setboard=1\n");
    // The piece on a8 is still a rook and it is Black's turn. The same move with a "q" is refused
    // in IllegalMovesChangeNothing.
    expectBoard(session.position(), "R3k3/8/8/8/8/8/8/4K3 b - -");
}

TEST(NewCommand, StartsAGameAsBlackWithTheClockOfTheTimeControl) {
    // The repetition history is static in Search and not part of an engine, so an entry can be
    // planted before the session exists. The last check of this test looks for it again.
    Search::storeHashCode(12345);
    // Everything that "new" has to reset is first moved away from its starting value: the clock by
    // "time 100", the board and the side to move by setboard, and the engine's colour by the
    // prepare step.
    const Session session(
        "xboard\nlevel 40 5 0\ntime 100\nsetboard 8/8/4k3/8/8/4K3/8/8 b - - 0 30\nnew\n",
        [](Engine& e) { EngineInspector::setComputerWhite(e, true); });
    // The fields not named are checked too. timeLeft must be back at the default 300, the five
    // minutes of the level command, and not at the 1 second that "time 100" had left.
    EXPECT_EQ(session.state(), (State{.levelMoves = 40,
                                      .moveOfWhite = true,
                                      .wasGo = true,
                                      .moveNumber = 1,
                                      .computerWhite = false}));
    Position start;
    start.initPosition();
    EXPECT_EQ(session.position().dumpObject(), start.dumpObject());
    EXPECT_FALSE(Search::checkRepetition(12345)) << "the game history was not emptied";
}

TEST(NewCommand, EmptiesTheRecordOfTheGameBefore) {
    // The second game has one move, and the record must number it 1 again with nothing of e2e4
    // e7e5 before it.
    const Session session(NEW_GAME + "e2e4\ne7e5\nnew\nforce\nd2d4\n");
    EXPECT_EQ(session.state().gamePGN, "1. d2d4");
    EXPECT_EQ(session.state().openingMoves, "d2d4");
}

struct ModeCase {
    std::string input;
    std::string printed;  // after the banner
    std::string logged;   // the output records after the banner's
    int mode;
};

TEST(ThreadsCommand, NamesTheModeAtTheConsoleOnly) {
    // Printed and logged texts are given separately because they need not agree: mode 4 prints
    // "parallel aspiration search" but logs "with aspiration search".
    const auto record = [](const std::string& text) { return "Output:\n" + text + "\n"; };
    // Whether a name appears depends on the mode before the command as well. After 0 or a negative
    // mode, "threads 3" sets the mode silently; after 9, which has no name itself, "threads 3"
    // prints its name again.
    std::vector<ModeCase> cases = {
        {"threads 1", "One thread, standard search\n", record("One thread, standard search"), 1},
        {"threads 2", "Two threads, normal search\n", record("Two threads, normal search"), 2},
        {"threads 3", "One thread, aspiration search\n", record("One thread, aspiration search"),
         3},
        {"threads 4", "Two threads, parallel aspiration search\n",
         record("Two threads with aspiration search"), 4},
        {"threads 5", "One thread, binary alphabeta\n", record("One thread, binary alphabeta"), 5},
        {"threads 6", "Two threads, triple alphabeta\n", record("Two threads, triple alphabeta"),
         6},
        {"threads 7", "One thread, sequencial search\n", record("One thread, sequencial search"),
         7},
        {"threads 8", "Two threads, standard search with parallel window search\n",
         record("Two threads, standard search with parallel window search"), 8},
        {"threads 9", "", "", 9},
        {"threads 0", "", "", 0},
        {"threads -1", "", "", -1},
        {"threads 0\nthreads 3", "", "", 3},  // no name after a mode that is none
        {"threads -5\nthreads 3", "", "", 3},
        {"threads 9\nthreads 3", "One thread, aspiration search\n",
         record("One thread, aspiration search"), 3},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.input);
        const Session session(c.input + "\n");
        EXPECT_EQ(session.output(), BANNER + c.printed);
        const std::string log = session.log();
        const std::string records = "Output:\n" + BANNER;
        // The offset just past the banner's own record, so that the loop below collects only what
        // the commands logged.
        const std::size_t after = log.find(records) + records.size();
        std::string logged;
        // Each pass cuts one record, from its "Output:" line up to the next "Input:" line. For the
        // last record there may be no such line; the length is then far too large, and substr
        // stops at the end of the log.
        for (std::size_t at = log.find("Output:\n", after); at != std::string::npos;
             at = log.find("Output:\n", at + 1)) {
            logged += log.substr(at, log.find("Input:\n", at) - at);
        }
        EXPECT_EQ(logged, c.logged);
        EXPECT_EQ(session.state().numberOfThreads, c.mode);
    }
    // With the handshake the mode is still set, but its name must not reach standard output, where
    // only protocol text belongs.
    const Session protocol("xboard\nthreads 4\n");
    EXPECT_EQ(protocol.output(), "feature setboard=1\n");
    EXPECT_EQ(protocol.state().numberOfThreads, 4);
}

// The picture and the score come from the same Position functions that the engine has at hand. The
// display tests therefore check the choice of side and the layout, not the evaluation. The text
// stops before the name of the phase, which the caller adds.
std::string displayText(const std::string& fen, bool fromBlack) {
    Position p = boards::real(fen);
    std::string text = fromBlack ? p.toStringInverted() : p.toString();
    return text + "Eval: " + std::to_string(p.evaluatePosition()) + ", phase: ";
}

TEST(DisplayCommand, PictureWithWhitesScoreAndThePhase) {
    // The last two rows show that a queen alone does not decide the phase: against a bare king it
    // is "mating", while with a rook and pawns on the board it is "ending".
    const std::vector<std::pair<std::string, std::string>> phases = {
        {boards::START, "middle game."},
        {"8/8/4k3/8/8/4K3/8/8 w - -", "ending."},
        {"4k3/8/8/8/8/8/8/3QK3 w - -", "mating."},
        {"4k3/pppp4/8/8/8/8/PPPP4/R2QK3 w - -", "ending."},
    };
    for (const auto& [fen, phase] : phases) {
        SCOPED_TRACE(fen);
        const Session session("xboard\nsetboard " + fen + " 0 1\ndisplay\n");
        EXPECT_EQ(session.output(), "feature setboard=1\n" + displayText(fen, false) + phase + "\n");
    }
}

TEST(DisplayCommand, SeenFromBlackWhenTheEnginePlaysWhite) {
    const std::string fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3";
    // The colour is set before the loop starts and setboard leaves it alone, so the board is
    // expected from Black's side.
    const Session session("xboard\nsetboard " + fen + " 0 1\ndisplay\n",
                          [](Engine& e) { EngineInspector::setComputerWhite(e, true); });
    EXPECT_EQ(session.output(),
              "feature setboard=1\n" + displayText(fen, true) + "middle game.\n");
}

TEST(DisplayCommand, EmptyBoardBeforeAnyGame) {
    // An empty board must still be displayed; it scores 0 and counts as an ending.
    const Session session("display\n");
    EXPECT_EQ(session.output(), BANNER + Position().toString() + "Eval: 0, phase: ending.\n");
}

// Searches that run until they are asked to stop, standing in for pondering searches.
class Pondering {
public:
    // Both searches are running when the constructor returns. They use the full window from the
    // start position at depth 60, too deep to finish within a test, so an early end means that
    // someone stopped them.
    Pondering() {
        start.initPosition();
        s1 = Search::create(start, -Search::INFINITY, Search::INFINITY, 60, "1\"", Search::now(),
                            true, false, false);
        s2 = Search::create(start, -Search::INFINITY, Search::INFINITY, 60, "2\"", Search::now(),
                            true, false, false);
        s1->start();
        s2->start();
    }
    // Joining a search that was not stopped would wait for depth 60 to finish. Both are asked to
    // stop before either is joined, so they wind down at the same time; for one already stopped by
    // the session the request is just repeated.
    ~Pondering() {
        s1->stopIt();
        s2->stopIt();
        s1->join();
        s2->join();
    }
    Position start;
    std::shared_ptr<Search> s1;
    std::shared_ptr<Search> s2;
};

struct StopCase {
    std::string input;  // the session ends as "quit" does
    bool s1Stopped;
    bool s2Stopped;
};

TEST(ConcurrentStopThinking, PonderAndTheEndOfTheSessionStopTheSearchesOfTheMode) {
    // Two events can stop searches: the ponder command itself, and the end of the session if
    // pondering is on by then. In "ponder on, threads 2" the command stops s1 under mode 1 and the
    // end stops both under mode 2. The command acts even when it switches pondering off, as
    // "threads 3, ponder off" shows, but under mode 0 it stops nothing, while the end under mode 0
    // stops both.
    const std::vector<StopCase> cases = {
        {"", false, false},  // pondering off: the end stops nothing
        {"ponder on\nthreads 2", true, true},
        {"ponder on", true, false},  // odd mode: only the first search
        {"ponder on\nthreads 2\nthreads 1", true, false},
        {"ponder on\nthreads 0", true, true},
        {"ponder on\nthreads -1", true, true},  // -1 % 2 is -1: not odd
        {"threads 3\nponder off", true, false},
        {"threads 4\nponder yes", true, true},
        {"threads 0\nponder off", false, false},
        {"threads 2\nnew\nforce\nwhite\nblack", false, false},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.input);
        // A new pair for each row, because a search stopped by one row could not show anything in
        // the next.
        const Pondering pondering;
        {
            // The inner block destroys the engine before the searches are examined. They outlive
            // it because pondering still holds its own pointers.
            const Session session(c.input + "\nquit\n", [&pondering](Engine& e) {
                EngineInspector::setSearches(e, pondering.s1, pondering.s2);
            });
        }
        // A stopped search ends at its next poll; one not stopped runs on at depth 60.
        EXPECT_EQ(pondering.s1->join(c.s1Stopped ? 10000 : 50), c.s1Stopped);
        // The timed join tells whether the search has ended. One that should end gets a generous
        // limit and returns as soon as it does; one that should still be running is watched only
        // briefly, which keeps the test short.
        EXPECT_EQ(pondering.s2->join(c.s2Stopped ? 10000 : 50), c.s2Stopped);
    }
}
}  // namespace
