// The piece-square evaluation: material plus one table value per piece in the middle game and
// the ending (the king taking its ending table there); other phases fall back to the full
// static evaluation.
#include "board/Position.h"

int Position::evaluatePosition2() {
    const int gamePhase = calculateGamePhase();
    if (gamePhase != MIDDLE_GAME && gamePhase != ENDING) return evaluatePosition();
    const bool ending = gamePhase == ENDING;
    int eval = whiteMaterial - blackMaterial;
    for (int i = 0; i < numberOfWhitePieces; ++i) {
        int square = whitePieces[i];
        int type = chessboard[square];
        eval +=
            ending && type == WHITE_KING ? marletEnding[square] : marlet[(type - 1) * 128 + square];
    }
    for (int i = 0; i < numberOfBlackPieces; ++i) {
        int square = blackPieces[i];
        int type = -chessboard[square];
        eval -= ending && type == WHITE_KING ? marletEnding[64 + square]
                                             : marlet[(type - 1) * 128 + 64 + square];
    }
    return eval;
}
