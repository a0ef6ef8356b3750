// The quiescence search at the leaves: material balance only, captures and promotions (at most
// three per node) unless a threat probe at the first ply or a check calls for every move, and
// the mate and stalemate ends that this brings.
#include <algorithm>

#include "board/Legal.h"
#include "search/Search.h"

namespace {
// What `move` takes, for a move that changes the material in no other way; -1 for castling,
// en passant and promotion.
int plainGain(const Position& p, std::int16_t move) {
    const int from = movecode::from(move);
    const int to = movecode::to(move);
    const int mover = p.chessboard[from];
    const int target = p.chessboard[to];
    if (mover == Position::WHITE_PAWN) {
        const int delta = to - from;
        const bool diagonal = delta == sq::PAWN_TAKES_WEST || delta == sq::PAWN_TAKES_EAST;
        if (to >= sq::A8 || (target == Position::EMPTY_SQUARE && diagonal)) return -1;
    }
    if (mover == Position::WHITE_KING && from == sq::E1 && (to == sq::G1 || to == sq::C1))
        return -1;
    return target < 0 ? Position::pieceValue[-target] : 0;
}
}  // namespace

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
        int value;
        const int atLeast = std::max(alpha, merit);
        const int gain = depth + 1 < MAX_DEPTH - 1 ? plainGain(here, list[i]) : -1;
        if (gain >= 0 && mb + gain <= atLeast) {
            // The child would stand pat at once (its balance is -(mb + gain), its beta -atLeast):
            // its score needs no position of its own.
            value = atLeast;
        } else {
            next.copyMakeInverted(here, list[i]);
            value = -Quiescent(-beta, -atLeast, depth + 1, false);
        }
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
    if (legal::anyLegal(here, list.data(), numberOfMoves)) return merit;
    pv[depth][0] = STALEMATE;
    return 0;
}
