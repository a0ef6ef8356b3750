// Hash codes of a Position (the whole position, and the pawns alone) and its texts: the board
// picture seen from either side and the field listing. Hash codes are recomputed at every
// call from the piece lists, so making and turning over moves keep none.
#include <string>

#include "board/Position.h"

namespace {

constexpr const char* SEPARATOR = "+---+---+---+---+---+---+---+---+\n";
constexpr int BLACK_KEYS = 384;  // zobrist: white pieces first, then black
constexpr int BLACK_PAWN_KEYS = 64;

void appendCell(std::string& text, std::int8_t piece) {
    text += "| ";
    if (piece == Position::EMPTY_SQUARE) {
        text += "  ";
    } else if (piece > 0) {
        text += Position::lettersOfPieces[piece];
        text += ' ';
    } else {
        text += '*';
        text += Position::lettersOfPieces[-piece];
    }
}

// Ranks and files are walked in the given direction from the given first one.
std::string picture(const Board& board, int firstRank, int firstFile, int step) {
    std::string text;
    text.reserve(17 * 34);
    for (int r = 0, rank = firstRank; r < 8; ++r, rank -= step) {
        text += SEPARATOR;
        for (int f = 0, file = firstFile; f < 8; ++f, file += step) {
            appendCell(text, board[8 * rank + file]);
        }
        text += "|\n";
    }
    text += SEPARATOR;
    return text;
}

void appendLine(std::string& text, const std::string& name, const std::string& value) {
    text += name;
    text += " = ";
    text += value;
    text += '\n';
}

std::string flag(bool value) { return value ? "true" : "false"; }

}  // namespace

int Position::getHashCode() const {
    int h = 0;
    for (int i = 0; i < numberOfWhitePieces; ++i) {
        const int s = whitePieces[i];
        h ^= zobrist[6 * s + chessboard[s] - 1];
    }
    for (int i = 0; i < numberOfBlackPieces; ++i) {
        const int s = blackPieces[i];
        h ^= zobrist[BLACK_KEYS + 6 * s - chessboard[s] - 1];
    }
    if (whiteShortCastle) h ^= zobristWhiteShortCastle;
    if (whiteLongCastle) h ^= zobristWhiteLongCastle;
    if (blackShortCastle) h ^= zobristBlackShortCastle;
    if (blackLongCastle) h ^= zobristBlackLongCastle;
    if (pawnToCapture != -1) h ^= zobristPawnToCapture[column[pawnToCapture]];
    return h;
}

// Reads the first 128 keys in a layout of its own (square, then 64 + square for Black); the
// pawn code keys a different table from the position code, so sharing the keys is harmless.
int Position::getHashPawnCode() const {
    int h = 0;
    for (int i = 0; i < numberOfWhitePieces; ++i) {
        const int s = whitePieces[i];
        if (chessboard[s] == WHITE_PAWN) h ^= zobrist[s];
    }
    for (int i = 0; i < numberOfBlackPieces; ++i) {
        const int s = blackPieces[i];
        if (chessboard[s] == BLACK_PAWN) h ^= zobrist[BLACK_PAWN_KEYS + s];
    }
    return h;
}

std::string Position::toString() const { return picture(chessboard, 7, 0, 1); }

std::string Position::toStringInverted() const { return picture(chessboard, 0, 7, -1); }

std::string Position::dumpObject() const {
    std::string text;
    for (int i = 0; i < 64; ++i) {
        appendLine(text, "chessboard[" + std::to_string(i) + "]", std::to_string(chessboard[i]));
    }
    for (int i = 0; i < MAX_PIECES; ++i) {
        appendLine(text, "whitePieces[" + std::to_string(i) + "]", std::to_string(whitePieces[i]));
    }
    appendLine(text, "numberOfWhitePieces", std::to_string(numberOfWhitePieces));
    for (int i = 0; i < MAX_PIECES; ++i) {
        appendLine(text, "blackPieces[" + std::to_string(i) + "]", std::to_string(blackPieces[i]));
    }
    appendLine(text, "numberOfBlackPieces", std::to_string(numberOfBlackPieces));
    appendLine(text, "whiteShortCastle", flag(whiteShortCastle));
    appendLine(text, "whiteLongCastle", flag(whiteLongCastle));
    appendLine(text, "blackShortCastle", flag(blackShortCastle));
    appendLine(text, "blackLongCastle", flag(blackLongCastle));
    appendLine(text, "pawnToCapture", std::to_string(pawnToCapture));
    appendLine(text, "whiteMaterial", std::to_string(whiteMaterial));
    appendLine(text, "blackMaterial", std::to_string(blackMaterial));
    appendLine(text, "hashCode", std::to_string(getHashCode()));
    appendLine(text, "hashPawnCode", std::to_string(getHashPawnCode()));
    return text;
}
