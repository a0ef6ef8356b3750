// The command handlers of the Engine: the sides, the clock and time control, the thinking
// output, pondering, the search mode, the board display and the opponent's moves, which are
// tested for legality before they touch the game. Clock and mode values are stored unchecked,
// negative ones included.
#include <array>
#include <cstdint>
#include <limits>

#include "board/Legal.h"
#include "driver/Engine.h"
#include "driver/TimeControl.h"
#include "search/Output.h"
#include "search/Search.h"

namespace {
using timecontrol::saturated;  // a huge typed value gives a huge clock rather than an overflow

struct ModeName {
    std::string_view printed;
    std::string_view logged;  // the log keeps an older wording of mode 4
};
constexpr std::array<ModeName, 8> MODE_NAMES = {{
    {"One thread, standard search", "One thread, standard search"},
    {"Two threads, normal search", "Two threads, normal search"},
    {"One thread, aspiration search", "One thread, aspiration search"},
    {"Two threads, parallel aspiration search", "Two threads with aspiration search"},
    {"One thread, binary alphabeta", "One thread, binary alphabeta"},
    {"Two threads, triple alphabeta", "Two threads, triple alphabeta"},
    {"One thread, sequencial search", "One thread, sequencial search"},
    {"Two threads, standard search with parallel window search",
     "Two threads, standard search with parallel window search"},
}};

std::string_view phaseWord(int gamePhase) {
    switch (gamePhase) {
        case Position::OPENING:
            return "opening.";
        case Position::MIDDLE_GAME:
            return "middle game.";
        case Position::ENDING:
            return "ending.";
        default:
            return "mating.";
    }
}

}  // namespace

void Engine::blackCmd() {
    moveOfWhite = false;
    wasGo = false;
}

void Engine::whiteCmd() {
    moveOfWhite = true;
    wasGo = false;
}

void Engine::forceCmd() { wasGo = false; }

void Engine::levelCmd(int moves, int minutes, int increment) {
    levelMoves = moves;
    levelTime = saturated(std::int64_t{minutes} * 60);
    levelIncrement = increment;
    numberOfMoves = 0;
    timeLeft = levelTime;
}

// Integer division truncates toward zero, as the clock's rule wants for negative times.
void Engine::timeCmd(int centiseconds) { timeLeft = centiseconds / 100; }

void Engine::timeCmd(int minutes, int seconds) {
    timeLeft = saturated(std::int64_t{minutes} * 60 + seconds);
}

void Engine::operatorCmd(int seconds) { operatorTime = seconds; }

void Engine::postCmd() { post = true; }

void Engine::nopostCmd() { post = false; }

void Engine::newCmd() {
    computerWhite = false;
    moveOfWhite = true;
    numberOfMoves = 0;
    moveNumber = 1;
    timeLeft = levelTime;
    gamePGN = "";
    openingMoves = "";
    p.initPosition();
    Search::resetNumberOfElements();
    wasGo = true;
}

void Engine::goCmd() {
    computerWhite = moveOfWhite;
    wasGo = true;
    play();
}

// Turning pondering off stops the pondering searches at once; nothing waits for them.
void Engine::ponderCmd(const std::string& onOrOff) {
    ponder = onOrOff == "on";
    if (ponder || numberOfThreads <= 0) return;
    if (s1) s1->stopIt();
    if (s2 && numberOfThreads % 2 != 1) s2->stopIt();
}

// A mode of 1 to 8 is named when the mode before it is above 0 (the start sets 1 from 0 unnamed),
// and only to a person at the console.
void Engine::threadsCmd(int mode) {
    if (numberOfThreads > 0 && !xboard && mode >= 1 && mode <= 8) {
        const ModeName& name = MODE_NAMES[mode - 1];
        writeLog({"Output:\n", name.logged, "\n"});
        Output::write(std::string(name.printed) + "\n");
    }
    numberOfThreads = mode;
}

// The board as the engine's side sees it; the score is White's whichever side that is.
void Engine::displayCmd() {
    std::string text = computerWhite ? p.toStringInverted() : p.toString();
    text += "Eval: " + std::to_string(p.evaluatePosition());
    text += ", phase: ";
    text += phaseWord(p.calculateGamePhase());
    text += '\n';
    writeOutput(text);
}

// A Black move is made as the mirrored White move on the turned-over board. An illegal move
// changes nothing and is answered as the protocol does; so is a promotion letter on a move that
// promotes nothing.
void Engine::moveCmd(const std::string& stringMove) {
    const bool white = moveOfWhite;
    const std::int16_t move = legal::moveOf(stringMove, !white);
    Position next = p;
    if (!white) next.invertPosition();
    const bool lettered = stringMove.size() == 5;
    if (!legal::isLegal(next, move) || (lettered && !legal::promotes(next, move))) {
        writeOutput("Illegal move: " + stringMove + "\n");
        return;
    }
    next.makeMove(move, legal::promotionOf(stringMove));
    if (!white) next.invertPosition();
    p = next;
    moveOfWhite = !moveOfWhite;
    if (!xboard) displayCmd();
    if (white) {
        if (moveNumber > 1) gamePGN += ' ';
        gamePGN += std::to_string(moveNumber) + ". " + stringMove;
    } else {
        gamePGN += " " + stringMove;
        if (moveNumber < std::numeric_limits<int>::max()) ++moveNumber;
    }
    openingMoves += stringMove;
    if (wasGo) play();
}

// Even modes, and values outside the modes, may have a second pondering search.
void Engine::stopThinking() {
    if (!ponder) return;
    if (s1) s1->stopIt();
    if (s2 && numberOfThreads % 2 != 1) s2->stopIt();
}
