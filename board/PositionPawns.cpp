// The pawn-structure score: advanced pawns (ending only), islands, doubled, backward and passed
// pawns. Each structure is worked out once and then answered from the shared cache under its
// pawn hash code, whatever the phase asking; the evaluation counters must be fresh.
#include "board/Position.h"
#include "board/SideView.h"

namespace {

using P = Position;

// Maximal runs of adjacent files holding a pawn of one colour.
int islands(const std::array<int, 8>& pawnsOnFile, int numberOfPawns) {
    if (numberOfPawns == 0) return 0;
    int count = 0;
    for (int file = 0; file < 8; ++file) {
        count += pawnsOnFile[file] > 0 && (file == 0 || pawnsOnFile[file - 1] == 0);
    }
    return count;
}

int doubled(const std::array<int, 8>& pawnsOnFile) {
    int count = 0;
    for (int pawns : pawnsOnFile) count += pawns > 1 ? pawns - 1 : 0;
    return count;
}

bool fileAheadIsFree(const SideView& s, int pawn) {
    for (int square = pawn + 8; square <= 55; square += 8) {
        if (s.pawnOfEither(square)) return false;
    }
    return true;
}

// Some rank from the pawn's own down to rank 2 has own pawns on every neighbouring file.
bool supported(const SideView& s, int pawn) {
    const int file = P::column[pawn];
    for (int k = pawn; k >= 8; k -= 8) {
        if ((file == 0 || s.has(k - 1, P::WHITE_PAWN)) &&
            (file == 7 || s.has(k + 1, P::WHITE_PAWN))) {
            return true;
        }
    }
    return false;
}

bool backward(const SideView& s, int pawn) {
    if (pawn > 31 || !fileAheadIsFree(s, pawn)) return false;
    const int file = P::column[pawn];
    bool stopAttacked = (file > 0 && s.has(pawn + 15, P::BLACK_PAWN)) ||
                        (file < 7 && s.has(pawn + 17, P::BLACK_PAWN));
    return stopAttacked && !supported(s, pawn);
}

bool enemyPawnOnDiagonalFile(const SideView& s, int first) {
    for (int square = first; square <= 55; square += 8) {
        if (s.has(square, P::BLACK_PAWN)) return true;
    }
    return false;
}

bool passed(const SideView& s, int pawn) {
    const int file = P::column[pawn];
    return fileAheadIsFree(s, pawn) && !(file > 0 && enemyPawnOnDiagonalFile(s, pawn + 7)) &&
           !(file < 7 && enemyPawnOnDiagonalFile(s, pawn + 9));
}

// The per-pawn terms of one side, as that side gains them.
int pawnTerms(const SideView& s, bool ending) {
    int score = 0;
    for (int i = 0; i < s.numberOfPieces(); ++i) {
        int square = s.pieces()[i];
        if (s.p.chessboard[square] != s.sign * P::WHITE_PAWN) continue;
        int pawn = s.real(square);
        if (ending) score += P::ADVANCED_PAWN * P::row[pawn];
        if (backward(s, pawn)) score -= P::BACKWARD_PAWN;
        if (passed(s, pawn)) score += P::PASSED_PAWN;
    }
    return score;
}

}  // namespace

int Position::pawnsEvaluation(int gamePhase) {
    return pawnsEvaluation(gamePhase, getHashPawnCode());
}

int Position::pawnsEvaluation(int gamePhase, int hashPawnCode) {
    int eval = 0;
    if (pawns.lookup(hashPawnCode, eval)) return eval;
    if (gamePhase == MATING) {
        pawns.Store(hashPawnCode, 0);
        return 0;
    }
    const bool ending = gamePhase == ENDING;
    eval -= DIVIDED_PAWNS *
            (islands(whitePawns, numberOfWhitePawns) - islands(blackPawns, numberOfBlackPawns));
    eval -= DOUBLED_PAWNS * (doubled(whitePawns) - doubled(blackPawns));
    eval += pawnTerms(SideView::white(*this), ending) - pawnTerms(SideView::black(*this), ending);
    pawns.Store(hashPawnCode, eval);
    return eval;
}
