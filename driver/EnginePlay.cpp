// The engine's thinking turn: the time allotment, the book probe, the hand-over to the search
// mode, the legal answer, and the end of the turn (clock, move line, the move itself, game
// history, table, pondering, board, game record and clock lines). The game position is turned
// over for the whole turn when the engine plays Black.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "board/Legal.h"
#include "driver/Book.h"
#include "driver/Engine.h"
#include "driver/Reply.h"
#include "driver/TimeControl.h"
#include "search/Search.h"

void Engine::play() {
    stopThinking();
    if (!computerWhite) p.invertPosition();
    Turn turn;
    turn.startTime = Search::now();
    turn.moveTime = std::min(
        timecontrol::moveTime({levelMoves, levelTime, timeLeft, numberOfMoves, operatorTime}),
        environment.maxMoveTime);
    turn.e = p.evaluatePosition();
    if (!bookMove(turn)) {
        deepen(turn);
        settleMove(turn);
    }
    endTurn(turn);
}

// Values outside the search modes search nothing and answer nothing, by intent. In the modes
// the turn answers with a legal move whenever the side has one, whatever its searches left.
void Engine::settleMove(Turn& turn) {
    if (numberOfThreads < 1 || numberOfThreads > 8) return;
    turn.bestMove =
        reply::choose(p, {turn.bestMove, turn.acceptedLegalMove, turn.finishedLegalMove},
                      [this, &turn] { return standInSearch(turn); });
}

// One depth on the full window, on an emptied table, since the table may be what handed back
// the move that was not legal; silent, so a turn's report lines stay those of its search mode.
int Engine::standInSearch(const Turn& turn) {
    Search::clearTT();
    const auto search = Search::create(p, -Search::INFINITY, Search::INFINITY, 1, "1",
                                       turn.startTime, true, false, computerWhite);
    search->start();
    search->join();
    return search->getBestMove();
}

// The book's reply becomes a move code with the ranks mirrored when the engine plays Black,
// since the board is turned over. The book is a file like any other input: a reply that is no
// move text, or no legal move here, is taken as no reply, and the turn searches.
bool Engine::bookMove(Turn& turn) {
    const std::string stringMove = Book::getBestMove(openingMoves);
    if (stringMove.size() != 4 || !isMove(stringMove)) return false;
    const std::int16_t move = legal::moveOf(stringMove, !computerWhite);
    if (!legal::isLegal(p, move)) return false;
    turn.bestMove = move;
    turn.maxDepth = 1;
    return true;
}

void Engine::endTurn(const Turn& turn) {
    chargeClock(turn);
    const auto move = static_cast<std::int16_t>(turn.bestMove);
    if (turn.bestMove > 0) {
        writeOutput("move " + Position::moveToString(move, computerWhite) + "\n");
    } else if (turn.bestMove == Search::CHECKMATE && !xboard) {
        writeOutput("Checkmate\n");
    } else if (turn.bestMove == Search::STALEMATE && !xboard) {
        writeOutput("Stalemate\n");
    }
    const std::int64_t calculationTime = Search::now() - turn.startTime;
    if (!xboard) writeOutput("Elapsed time: " + std::to_string(calculationTime) + "ms\n");
    if (turn.bestMove > 0) {
        p.makeMove(move, Position::WHITE_QUEEN);
        // Taken with the engine's pieces as White, as the searches' root moves see it.
        Search::storeHashCode(p.getHashCode());
        moveOfWhite = !moveOfWhite;
    }
    Search::clearTT();
    if (ponder) startPondering(turn);
    if (!computerWhite) p.invertPosition();
    if (!xboard) displayCmd();
    recordMove(turn);
    if (!xboard) writeClock();
}

void Engine::chargeClock(const Turn& turn) {
    const timecontrol::Clock clock = timecontrol::charged(
        {levelMoves, levelTime, timeLeft, numberOfMoves, operatorTime}, turn.moveTime);
    numberOfMoves = clock.numberOfMoves;
    timeLeft = clock.timeLeft;
}

// The ponder searches look one depth further from the opponent's side; nobody waits for them.
// They copy pTmp when they are started, so it may go once they run.
void Engine::startPondering(const Turn& turn) {
    Position pTmp = p.duplicatePosition();
    pTmp.invertPosition();
    const int depth = turn.maxDepth + 1;
    const int inf = Search::INFINITY;
    if (numberOfThreads % 2 == 1) {
        s1 = Search::create(pTmp, -inf, inf, depth, "1\"", turn.startTime, xboard, post,
                            !computerWhite);
        s1->start();
        return;
    }
    s1 = Search::create(pTmp, -inf, turn.e, depth, "1\"", turn.startTime, xboard, post,
                        !computerWhite);
    s2 = Search::create(pTmp, turn.e, inf, depth, "2\"", turn.startTime, xboard, post,
                        !computerWhite);
    s1->start();
    s2->start();
}

// A turn without a move adds nothing: no marker text, no null move, no move number ahead of
// the game, so the record and the book key stay those of the game as played.
void Engine::recordMove(const Turn& turn) {
    if (turn.bestMove <= 0) return;
    const std::string text =
        Position::moveToString(static_cast<std::int16_t>(turn.bestMove), computerWhite);
    gamePGN += ' ';
    if (computerWhite) {
        gamePGN.append(std::to_string(moveNumber)).append(". ");
    } else if (moveNumber < std::numeric_limits<int>::max()) {
        moveNumber += 1;
    }
    gamePGN += text;
    openingMoves += text;
}

// Both parts truncate toward zero, so a negative clock shows both with their sign.
void Engine::writeClock() {
    const int minutes = timeLeft / 60;
    writeOutput("On my clock is: " + std::to_string(minutes) + "min. " +
                std::to_string(timeLeft - 60 * minutes) +
                "s.\nIf there is a difference use the time command to correct the remaining "
                "time.\n");
}
