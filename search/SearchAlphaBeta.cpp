// The alpha-beta node search: fail-soft negamax with check extension, the shared transposition
// table, null-move pruning, repetition tests of the root moves against the game history and the
// quiescence search at the leaves. It writes the triangular principal-variation rows.
#include <algorithm>

#include "board/Legal.h"
#include "search/Search.h"

// A row is read only up to its first entry that is not a move (0 or a PV marker): that entry
// ends the line, and whatever follows it is left over from earlier nodes and never read. So a
// row is emptied by its first entry alone, and a line is copied up to its end.
void Search::takeLine(int depth, std::int16_t move) {
    Row& line = pv[depth];
    const Row& childLine = pv[depth + 1];
    line[0] = move;
    for (int i = 0; i < MAX_NUMBER_OF_MOVES - 1; ++i) {
        line[i + 1] = childLine[i];
        if (childLine[i] <= 0) break;
    }
}

// The root's moves tried against the game history, in the generator's order, legal or not.
bool Search::repetitionScan() {
    int numberOfMoves = ps[0].generateMoves(moves[0].data(), false);
    for (int i = 0; i < numberOfMoves; ++i) {
        ++numberOfNodes;
        ps[1].copyPosition(ps[0]);
        ps[1].makeMove(moves[0][i], Position::WHITE_QUEEN);
        if (checkRepetition(ps[1].getHashCode())) {
            pv[0][0] = moves[0][i];
            pv[0][1] = REP;
            return true;
        }
    }
    return false;
}

// The root's move leads to a position of the game history. Leaves the position, not yet turned
// over, in the next ply.
bool Search::isRepetition(std::int16_t move) {
    ps[1].copyPosition(ps[0]);
    ps[1].makeMove(move, Position::WHITE_QUEEN);
    return checkRepetition(ps[1].getHashCode());
}

// Quiescence on a window widened to hold the material balance; the static evaluation unless
// the captures win material.
int Search::leafScore(int alpha, int beta, int depth) {
    int mb = ps[depth].getMaterialBalance();
    int value = Quiescent(std::min(alpha, mb - 1), std::max(beta, mb + 1), depth, true);
    if (value > mb) return value;
    return ps[depth].evaluatePosition();
}

void Search::moveToFront(int numberOfMoves, int depth, std::int16_t move) {
    Row& list = moves[depth];
    auto found = std::find(list.begin(), list.begin() + numberOfMoves, move);
    if (found == list.begin() || found == list.begin() + numberOfMoves) return;
    std::rotate(list.begin(), found, found + 1);
}

int Search::FAlphaBeta(int alpha, int beta, int maxDepth, int depth, bool nullMoveAllowed) {
    // 1. Stop request.
    if (stopped()) return 0;

    // 2. Check extension: a node in check is searched one ply deeper and never passes. The
    // table's line is on its way from memory meanwhile.
    Position& here = ps[depth];
    const int hashCode = here.getHashCode();
    tt.prefetch(hashCode);
    const bool inCheck = here.attackedWhiteKing();
    if (inCheck) {
        ++maxDepth;
        nullMoveAllowed = false;
    }

    // 3. Probe: one whole entry stored under this code, or a miss.
    const Transposition::Entry entry = tt.lookup(hashCode);
    const bool hit = entry.index >= 0;
    const int height = hit ? entry.height : 0;

    // 4. A deep enough entry gives the score or narrows the window.
    if (hit && height >= maxDepth) {
        if (entry.flag == Transposition::EXACT_VALUE) {
            if (depth == 0 && entry.merit < 0 && repetitionScan()) return 0;
            pv[depth][0] = entry.bestMove;
            pv[depth][1] = TT_MOVE;
            return entry.merit;
        }
        if (entry.flag == Transposition::LOWER_BOUND) {
            alpha = std::max(alpha, entry.merit);
        } else {
            beta = std::min(beta, entry.merit);
        }
        if (alpha >= beta) {
            if (depth == 0 && alpha < 0 && repetitionScan()) return 0;
            pv[depth][0] = entry.bestMove;
            pv[depth][1] = TT_MOVE;
            return alpha;
        }
    }

    // 5. Leaf; the last row is one too, since its children would need a row beyond it.
    if (maxDepth <= 0 || depth == MAX_DEPTH - 1) return leafScore(alpha, beta, depth);

    // 6. Null move: a pass that still fails high prunes the node; nothing is stored.
    Position& next = ps[depth + 1];
    if (nullMoveAllowed && here.useNullMoveHeuristic()) {
        ++numberOfNodes;
        next.copyInverted(here);
        next.pawnToCapture = -1;
        int v = FAlphaBeta(-beta, 1 - beta, maxDepth - 3, depth + 1, false);
        if (-v >= beta) {
            pv[depth][0] = NULL_MOVE;
            return beta;
        }
    }

    // 7. No pseudo-legal move at all: mate or stalemate.
    Row& list = moves[depth];
    const int numberOfMoves = here.generateMoves(list.data(), false);
    if (numberOfMoves == 0) {
        pv[depth][0] = inCheck ? CHECKMATE : STALEMATE;
        return inCheck ? depth - MATE_SCORE : 0;
    }

    // 8. The opponent left its king en prise: a king capture stands first when there is one.
    if (here.isBlackKingBeingCaptured(list[0])) return MATE_SCORE - depth;

    // 9. The table's move, however shallow its entry, is tried first.
    if (hit) moveToFront(numberOfMoves, depth, entry.bestMove);

    // 10. Move loop.
    std::int16_t bestMove = 0;
    int merit = -INFINITY;
    Row& childLine = pv[depth + 1];
    for (int i = 0; i < numberOfMoves; ++i) {
        if (stopped()) return 0;
        childLine[0] = 0;
        ++numberOfNodes;
        int value;
        // The history holds positions after the engine's moves, seen before turning over.
        if (depth == 0 && isRepetition(list[i])) {
            childLine[0] = REP;
            value = 0;
        } else {
            next.copyMakeInverted(here, list[i]);
            value = -FAlphaBeta(-beta, -std::max(alpha, merit), maxDepth - 1, depth + 1, true);
        }
        if (value > merit) {
            takeLine(depth, list[i]);
            bestMove = list[i];
            merit = value;
        }
        if (merit >= beta) break;
    }

    // 11. A stopped child's 0 must not reach the table.
    if (stopped()) return 0;

    // 12. Every move loses: a mate in fact, or a stalemate when no move is legal.
    if (merit <= -CHECKMATE_VALUE) {
        if (inCheck) {
            if (pv[depth][1] == 0) pv[depth][0] = CHECKMATE;
        } else {
            if (legal::anyLegal(here, list.data(), numberOfMoves)) return merit;
            pv[depth][0] = STALEMATE;
            merit = 0;
        }
    }

    // 13. Store, unless the entry found was deeper.
    std::int8_t flag = merit <= alpha ? Transposition::UPPER_BOUND
                       : merit < beta ? Transposition::EXACT_VALUE
                                      : Transposition::LOWER_BOUND;
    if (maxDepth >= height) tt.Store(hashCode, maxDepth, merit, flag, bestMove);
    return merit;
}
