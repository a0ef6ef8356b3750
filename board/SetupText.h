// The one reader of set-up text: a board string, the side to move, the castling field and the
// en-passant field, as a front end sends them. Reading, checking the rules a game position must
// keep, and dropping rights the board cannot honour are three steps, so a caller that wants the
// rights exactly as written (a test fixture) stops after the first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "board/Position.h"

class SetupText final {
public:
    // Real orientation: White's pieces are White's. The castling flags and the en-passant pawn
    // are as the text gives them until dropWhatTheBoardCannotHonour.
    Position position;
    bool whiteToMove = true;
    int enPassantTarget = -1;  // the square the en-passant field names, -1 for "-"
    std::string problem;       // why the text is refused; empty when it is not

    // The board string goes from rank 8 down to rank 1, each from file a to h; a digit skips that
    // many squares, '/' is passed over, and what follows the end of rank 1 is not read. Pieces
    // are placed in that order, so the piece lists follow it. Only the text's own faults and a
    // side with more pieces than its list holds are problems here.
    static SetupText read(std::string_view board, std::string_view side, std::string_view castles,
                          std::string_view enPassant);
    // The same from one line "board side castling en-passant", move counters after it ignored.
    static SetupText read(std::string_view text);

    // Sets `problem`, when it is still empty, to the first rule of a playable position that the
    // board breaks: one king a side, no pawn on rank 1 or 8, the side not to move not in check.
    void validate();

    // Drops the castling rights whose king or rook is not at home, and the en-passant square
    // unless it is on rank 3 or 6 behind a pawn of the side that has just moved.
    void dropWhatTheBoardCannotHonour();

    // The piece code of a letter of "PNBRQK" (White) or "pnbrqk" (Black); EMPTY_SQUARE for
    // any other character.
    static std::int8_t pieceOf(char letter);

private:
    int pawnThatCanBeTaken() const;
};
