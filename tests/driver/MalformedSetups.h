// The set-up lines that must be refused, each with the problem that the console names: shared
// by the in-process and the end-to-end tests.
#pragma once

#include <string>
#include <vector>

// Pairs each set-up line that must be refused with the text of the problem expected for it, in one
// table that tests loop over. A test puts the command word before the line and a line end after
// it, feeds it to the engine, and builds the expected answer from the problem text. The table is
// constant and shared, so a row added here reaches each test that loops over it.
struct MalformedSetup {
    // Starts at the board field: without "setboard " in front, the text would not reach the set-up
    // handler.
    std::string line;
    // The bare reason, without the "Illegal position: " prefix and the line end of the console
    // answer. In xboard mode the answer is a fixed text, so this field plays no part there.
    std::string problem;
};

// The board, side, castling, en-passant, half-move and move fields of a "setboard" line. A board
// that begins with a digit reaches the handler joined back into one string, as "9/..." does.
inline const std::vector<MalformedSetup>& malformedSetups() {
    static const std::vector<MalformedSetup> cases = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",
         "the board holds the character 'X'"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN0 w KQkq - 0 1",
         "the board holds the character '0'"},
        {"9/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "the board holds the character '9'"},
        {"rnbqkbnr/ppp\xc3\xa9pppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
         "the board holds a character that is no piece letter, digit 1 to 8 or '/'"},
        // A digit may not run past the end of its rank: the walk would leave the board.
        {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
         "rank 7 would hold more than 8 squares"},
        {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",  // the ninth pawn is on a6
         "rank 6 would hold more than 8 squares"},
        {"rnbqkbnr/pppppppp/45/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
         "rank 6 would hold more than 8 squares"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKB3 w - - 0 1",
         "rank 1 would hold more than 8 squares"},
        {"rnbqkbnr//8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "the board ends before rank 1 is full"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w - - 0 1",
         "the board ends before rank 1 is full"},
        {"rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
         "the board ends before rank 1 is full"},
        {"rnbqkbnr/pppppppp/8/8/8/P7/PPPPPPPP/RNBQKBNR w - - 0 1", "White has more than 16 pieces"},
        {"rnbqkbnr/pppppppp/p7/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "Black has more than 16 pieces"},
        {"4k3/8/8/8/8/8/8/8 w - - 0 1", "White does not have exactly one king"},
        {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "White does not have exactly one king"},
        {"8/8/8/8/8/8/8/4K3 w - - 0 1", "Black does not have exactly one king"},
        {"2k1k3/8/8/8/8/8/8/4K3 w - - 0 1", "Black does not have exactly one king"},
        {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "a pawn stands on rank 1 or rank 8"},
        {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", "a pawn stands on rank 1 or rank 8"},
        {"4k3/8/8/8/8/8/8/4K3 w - e9 0 1", "the en-passant field is neither - nor a square name"},
        {"4k3/8/8/8/8/8/8/4K3 w - x3 0 1", "the en-passant field is neither - nor a square name"},
        {"4k3/8/8/8/8/8/8/4K3 w - ee 0 1", "the en-passant field is neither - nor a square name"},
        {"4k3/8/8/8/8/8/8/4K3 w - i3 0 1", "the en-passant field is neither - nor a square name"},
        {"4k3/8/8/8/8/8/8/4K3 w - e3e 0 1", "the en-passant field is neither - nor a square name"},
        {"4k3/8/8/8/8/8/8/4K3 w - 3 0 1", "the en-passant field is neither - nor a square name"},
        {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "the side not to move is in check"},
        {"4k3/4r3/8/8/8/8/8/4K3 b - - 0 1", "the side not to move is in check"},
    };
    return cases;
}
