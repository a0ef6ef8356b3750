// The game phase with its recount of the evaluation counters, and the static evaluation:
// material, the rules of the phase (middle-game development and king shelter, ending king
// centralisation, the mating drive), unsafe knights, mobility, bad and trapped bishops, and
// last the cached pawn-structure score. Runs at every quiet leaf: fixed square tests only.
#include "board/Bitboards.h"
#include "board/Position.h"
#include "board/SideView.h"

namespace {

using P = Position;

// ---- Middle-game rules: each returns what the rule costs one side. ----

int undevelopedPawns(const SideView& s) {
    int both = s.has(sq::D2, P::WHITE_PAWN) + s.has(sq::E2, P::WHITE_PAWN);
    return P::UNDEVELOPED_PAWN * (both == 2 ? 3 : both);
}

int pawnsBlockingBishops(const SideView& s) {
    int cost = 0;
    if (s.has(sq::D3, P::WHITE_PAWN) &&
        (s.has(sq::F1, P::WHITE_BISHOP) || s.has(sq::E2, P::WHITE_BISHOP))) {
        cost += P::PAWN_BLOCKING_BISHOP;
    }
    if (s.has(sq::E3, P::WHITE_PAWN) &&
        (s.has(sq::C1, P::WHITE_BISHOP) || s.has(sq::D2, P::WHITE_BISHOP))) {
        cost += P::PAWN_BLOCKING_BISHOP;
    }
    return cost;
}

// The queen has left d1 (or is gone) while a minor piece is still at home.
int earlyQueen(const SideView& s) {
    bool minorAtHome = s.has(sq::B1, P::WHITE_KNIGHT) || s.has(sq::G1, P::WHITE_KNIGHT) ||
                       s.has(sq::C1, P::WHITE_BISHOP) || s.has(sq::F1, P::WHITE_BISHOP);
    return !s.has(sq::D1, P::WHITE_QUEEN) && minorAtHome ? P::EARLY_QUEEN_DEVELOPMENT : 0;
}

int blockedGambitPawn(const SideView& s) {
    bool blocked = s.has(sq::D4, P::WHITE_PAWN) && !s.has(sq::E4, P::WHITE_PAWN) &&
                   s.has(sq::C2, P::WHITE_PAWN) &&
                   (s.has(sq::C3, P::WHITE_KNIGHT) || s.has(sq::C3, P::WHITE_BISHOP));
    return blocked ? P::BLOCKED_QUEENS_GAMBIT_PAWN : 0;
}

// Shelter exists only on the castled squares; the queen side mirrors the king side by file.
bool sheltered(const SideView& s, int king) {
    auto pawn = [&s](int square) { return s.has(square, P::WHITE_PAWN); };
    switch (king) {
        case sq::G1:
            return !s.has(sq::H1, P::WHITE_ROOK) && pawn(sq::F2) &&
                   (pawn(sq::G2) || (pawn(sq::G3) && s.has(sq::G2, P::WHITE_BISHOP)));
        case sq::H1:
            return pawn(sq::G2) && (pawn(sq::H2) || pawn(sq::H3)) && !pawn(sq::F2);
        case sq::G2:
            return pawn(sq::F2) || pawn(sq::G3);
        case sq::H2:
            return pawn(sq::G2) || pawn(sq::H3);
        case sq::B1:
            return !s.has(sq::A1, P::WHITE_ROOK) && pawn(sq::C2) &&
                   (pawn(sq::B2) || (pawn(sq::B3) && s.has(sq::B2, P::WHITE_BISHOP)));
        case sq::A1:
            return pawn(sq::B2) && (pawn(sq::A2) || pawn(sq::A3)) && !pawn(sq::C2);
        case sq::B2:
            return pawn(sq::C2) || pawn(sq::B3);
        case sq::A2:
            return pawn(sq::B2) || pawn(sq::A3);
        default:
            return false;
    }
}

int kingSafety(const SideView& s) {
    int king = s.kingSquare();
    int cost = sheltered(s, king) ? 0 : P::UNSAFE_KING;
    for (int square = king + 8; square < 64; square += 8) {
        if (s.has(square, P::WHITE_PAWN)) return cost;
    }
    return cost + P::KING_ON_OPEN_LINE;
}

// White's border knights minus Black's; a corner lies on two edges and counts twice.
int borderKnights(const Position& p) {
    int balance = 0;
    for (int i = 0; i < 8; ++i) {
        for (int square : {i, 56 + i, 8 * i, 8 * i + 7}) {
            balance += (p.chessboard[square] == P::WHITE_KNIGHT) -
                       (p.chessboard[square] == P::BLACK_KNIGHT);
        }
    }
    return balance;
}

int middleGameCost(const SideView& s) {
    return undevelopedPawns(s) + pawnsBlockingBishops(s) + earlyQueen(s) + blockedGambitPawn(s) +
           kingSafety(s);
}

// ---- Ending and mating phase. ----

int endingRules(const Position& p) {
    int eval =
        P::NOT_CENTRALIZED * (P::fromCentre[p.blackKingSquare] - P::fromCentre[p.whiteKingSquare]);
    if (p.whiteMaterial > p.blackMaterial) eval += P::BONUS_FOR_BETTER_SIDE;
    if (p.whiteMaterial < p.blackMaterial) eval -= P::BONUS_FOR_BETTER_SIDE;
    return eval;
}

// The side with pieces drives the lone king to a corner and closes in with every piece.
int matingDrive(const SideView& mater, int loneKing) {
    int drive = P::BONUS_FOR_MATING_SIDE - P::DISTANCE_FROM_CORNER * P::fromCorner[loneKing];
    for (int i = 0; i < mater.numberOfPieces(); ++i) {
        drive -= P::DISTANCE_FROM_KING * bitboards::distances[mater.pieces()[i]][loneKing];
    }
    return drive;
}

int matingRules(const Position& p) {
    return p.whiteMaterial > p.blackMaterial ? matingDrive(SideView::white(p), p.blackKingSquare)
                                             : -matingDrive(SideView::black(p), p.whiteKingSquare);
}

// ---- Common terms. ----

// Ways an enemy pawn can step up to attack the knight: one step on each side, and from rank 7
// a double step when the knight stands on rank 4.
int unsafeKnight(const SideView& s, int knight) {
    int cost = 0;
    for (int side : {7, 9}) {
        if (side == 7 ? P::column[knight] == 0 : P::column[knight] == 7) continue;
        int attack = knight + side;
        if (P::row[knight] <= 4 && s.empty(attack) && s.has(attack + 8, P::BLACK_PAWN)) {
            cost += P::UNSAFE_KNIGHT;
        }
        if (P::row[knight] == 3 && s.empty(attack) && s.empty(attack + 8) &&
            s.has(attack + 16, P::BLACK_PAWN)) {
            cost += P::UNSAFE_KNIGHT;
        }
    }
    return cost;
}

int unsafeKnights(const SideView& s, int knights) {
    int cost = 0;
    for (int i = 0; knights > 0 && i < s.numberOfPieces(); ++i) {
        int square = s.pieces()[i];
        if (s.p.chessboard[square] == s.sign * P::WHITE_KNIGHT)
            cost += unsafeKnight(s, s.real(square));
    }
    return cost;
}

int squareColour(int square) { return (P::row[square] + P::column[square]) % 2; }

int firstBishopColour(const SideView& s) {
    for (int i = 0; i < s.numberOfPieces(); ++i) {
        int square = s.pieces()[i];
        if (s.p.chessboard[square] == s.sign * P::WHITE_BISHOP) return squareColour(square);
    }
    return -1;
}

int pawnsOnColour(const SideView& s, int colour) {
    int count = 0;
    for (int i = 0; i < s.numberOfPieces(); ++i) {
        int square = s.pieces()[i];
        count += s.p.chessboard[square] == s.sign * P::WHITE_PAWN && squareColour(square) == colour;
    }
    return count;
}

// With one bishop each on the same colour, own pawns on that colour hem the bishop in.
int badBishops(const Position& p) {
    if (p.numberOfWhiteBishops != 1 || p.numberOfBlackBishops != 1) return 0;
    int colour = firstBishopColour(SideView::white(p));
    if (colour != firstBishopColour(SideView::black(p))) return 0;
    return P::BAD_BISHOP *
           (pawnsOnColour(SideView::black(p), colour) - pawnsOnColour(SideView::white(p), colour));
}

// A bishop that took the a7 (h7) pawn and is shut in by the b- and c-pawns (g- and f-pawns).
int trappedBishops(const SideView& s) {
    auto enemyPawn = [&s](int square) { return s.has(square, P::BLACK_PAWN); };
    int cost = 0;
    if (s.has(sq::A7, P::WHITE_BISHOP) && (enemyPawn(sq::B6) || enemyPawn(sq::B7)) &&
        enemyPawn(sq::C7)) {
        cost += P::BISHOP_TRAPPED;
    }
    if (s.has(sq::H7, P::WHITE_BISHOP) && (enemyPawn(sq::G6) || enemyPawn(sq::G7)) &&
        enemyPawn(sq::F7)) {
        cost += P::BISHOP_TRAPPED;
    }
    return cost;
}

}  // namespace

int Position::calculateGamePhase() {
    numberOfWhitePawns = numberOfBlackPawns = 0;
    valueOfWhitePieces = valueOfBlackPieces = 0;
    numberOfWhiteKnights = numberOfBlackKnights = 0;
    numberOfWhiteBishops = numberOfBlackBishops = 0;
    numberOfWhiteQueens = numberOfBlackQueens = 0;
    whitePawns.fill(0);
    blackPawns.fill(0);
    for (int i = 0; i < numberOfWhitePieces; ++i) {
        int square = whitePieces[i];
        int piece = chessboard[square];
        if (piece == WHITE_PAWN) {
            ++numberOfWhitePawns;
            ++whitePawns[column[square]];
        } else if (piece == WHITE_KING) {
            whiteKingSquare = square;
        } else {
            valueOfWhitePieces += pieceValue[piece];
            numberOfWhiteKnights += piece == WHITE_KNIGHT;
            numberOfWhiteBishops += piece == WHITE_BISHOP;
            numberOfWhiteQueens += piece == WHITE_QUEEN;
        }
    }
    for (int i = 0; i < numberOfBlackPieces; ++i) {
        int square = blackPieces[i];
        int piece = -chessboard[square];
        if (piece == WHITE_PAWN) {
            ++numberOfBlackPawns;
            ++blackPawns[column[square]];
        } else if (piece == WHITE_KING) {
            blackKingSquare = square;
        } else {
            valueOfBlackPieces += pieceValue[piece];
            numberOfBlackKnights += piece == WHITE_KNIGHT;
            numberOfBlackBishops += piece == WHITE_BISHOP;
            numberOfBlackQueens += piece == WHITE_QUEEN;
        }
    }
    int sum = valueOfWhitePieces + valueOfBlackPieces;
    bool pawnless = numberOfWhitePawns == 0 && numberOfBlackPawns == 0;
    bool loneKing = valueOfWhitePieces == 0 || valueOfBlackPieces == 0;
    if (pawnless && loneKing && sum >= pieceValue[WHITE_ROOK]) return MATING;
    return sum > 18 * pieceValue[WHITE_PAWN] ? MIDDLE_GAME : ENDING;
}

void Position::middleGameRules(int& eval) const {
    eval -= middleGameCost(SideView::white(*this)) - middleGameCost(SideView::black(*this));
    eval -= KNIGHT_ON_BORDER * borderKnights(*this);
}

int Position::evaluatePosition() {
    // The pawn cache's slot is fetched while the rest of the evaluation runs.
    const int hashPawnCode = getHashPawnCode();
    pawns.prefetch(hashPawnCode);
    const int gamePhase = calculateGamePhase();
    int eval = whiteMaterial - blackMaterial;
    if (gamePhase == MIDDLE_GAME) {
        middleGameRules(eval);
    } else if (gamePhase == ENDING) {
        eval += endingRules(*this);
    } else if (gamePhase == MATING) {
        // Only the drive counts against a lone king: the common terms are left out.
        return eval + matingRules(*this) + pawnsEvaluation(gamePhase, hashPawnCode);
    }
    const SideView white = SideView::white(*this), black = SideView::black(*this);
    eval -= unsafeKnights(white, numberOfWhiteKnights) - unsafeKnights(black, numberOfBlackKnights);
    eval += countWhiteMoves() - countBlackMoves();
    eval += badBishops(*this);
    eval -= trappedBishops(white) - trappedBishops(black);
    return eval + pawnsEvaluation(gamePhase, hashPawnCode);
}
