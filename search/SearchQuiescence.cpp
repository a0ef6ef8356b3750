// The quiescence search at the leaves: material balance only, captures and promotions (at most
// three per node) unless a threat probe at the first ply or a check calls for every move, and
// the mate and stalemate ends that this brings.
#include <algorithm>

#include "search/Search.h"

int Search::Quiescent(int alpha, int beta, int depth, bool nullMoveAllowed) {
    // 1. Stop request.
    if (stopped()) return 0;

    // 2. The last row: nothing below it to search.
    Position& here = ps[depth];
    const int mb = here.getMaterialBalance();
    if (depth == MAX_DEPTH - 1) return mb;

    // 3. Stand pat, also in check (so the check test waits until it is needed).
    if (mb >= beta) return beta;
    if (mb > alpha) alpha = mb;

    // 4. In check every move is searched.
    const bool inCheck = here.attackedWhiteKing();
    bool forced = !inCheck;

    // 5. Threat probe: if a free move lets the opponent bring the score below mb, quiet moves
    // are searched too.
    Position& next = ps[depth + 1];
    if (!inCheck && nullMoveAllowed) {
        ++numberOfNodes;
        next.copyInverted(here);
        next.pawnToCapture = -1;
        int v = Quiescent(-mb, 1 - mb, depth + 1, false);
        forced = -v >= mb;
    }

    // 6. and 7. The list; an empty one ends the line.
    Row& list = moves[depth];
    int numberOfMoves =
        forced ? here.generateKeyedMoves(list.data()) : here.generateMoves(list.data(), false);
    if (numberOfMoves == 0) {
        if (forced) return mb;
        pv[depth][0] = inCheck ? CHECKMATE : STALEMATE;
        return inCheck ? depth - MATE_SCORE : 0;
    }

    // 8. A captures-only node looks at the first three of the generator's order.
    if (forced && numberOfMoves > 3) numberOfMoves = 3;

    // 9. The opponent left its king en prise.
    if (here.isBlackKingBeingCaptured(list[0])) return MATE_SCORE - depth;

    // 10. and 11. Move loop; in a captures-only node the stand pat is the floor.
    int merit = forced ? mb : -INFINITY;
    for (int i = 0; i < numberOfMoves && merit < beta; ++i) {
        if (stopped()) return 0;
        pv[depth + 1][0] = 0;
        ++numberOfNodes;
        next.copyMakeInverted(here, list[i]);
        int value = -Quiescent(-beta, -std::max(alpha, merit), depth + 1, false);
        if (value > merit) {
            takeLine(depth, list[i]);
            merit = value;
        }
    }

    // 12. and 13. Every move lost its king or was mated: mate in check, else legal or stalemate.
    if (merit > -CHECKMATE_VALUE) return merit;
    if (inCheck) {
        if (pv[depth][1] == 0) pv[depth][0] = CHECKMATE;
        return merit;
    }
    if (anyLegalMove(numberOfMoves, depth)) return merit;
    pv[depth][0] = STALEMATE;
    return 0;
}
