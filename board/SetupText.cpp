// Reading set-up text into a Position. The board is walked into a plain array first, so that a
// side with too many pieces is refused before a piece list could overflow, and then placed
// square by square in the order of the walk.
#include "board/SetupText.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {
// The reader refuses exactly what a piece list cannot hold.
constexpr int MAX_PIECES = Position::MAX_PIECES;
static_assert(MAX_PIECES == 16, "the messages name the limit");

std::string characterProblem(char c) {
    if (c > ' ' && c < 127) return std::string("the board holds the character '") + c + "'";
    return "the board holds a character that is no piece letter, digit 1 to 8 or '/'";
}

// Returns the problem, or "" once rank 1 is full.
std::string walkBoard(std::string_view text, Board& board) {
    int square = sq::A8;
    std::size_t next = 0;
    while (square >= 0) {
        if (next == text.size()) return "the board ends before rank 1 is full";
        const char c = text[next++];
        if (c == '/') continue;
        if (c >= '1' && c <= '8') {
            if (Position::column[square] + (c - '0') > 8) {
                return "rank " + std::to_string(Position::row[square] + 1) +
                       " would hold more than 8 squares";
            }
            square += c - '0';
        } else if (const std::int8_t piece = SetupText::pieceOf(c);
                   piece != Position::EMPTY_SQUARE) {
            board[square++] = piece;
        } else {
            return characterProblem(c);
        }
        if (square % 8 == 0) square -= 16;  // the rank is full: file a of the rank below
    }
    return "";
}

std::string countProblem(const Board& board) {
    const auto white = std::count_if(board.begin(), board.end(), [](auto p) { return p > 0; });
    const auto black = std::count_if(board.begin(), board.end(), [](auto p) { return p < 0; });
    if (white > MAX_PIECES) return "White has more than 16 pieces";
    if (black > MAX_PIECES) return "Black has more than 16 pieces";
    return "";
}

bool has(std::string_view field, char letter) {
    return field.find(letter) != std::string_view::npos;
}

int kingSquare(const Position& p, std::int8_t king) {
    const auto& board = p.chessboard;
    return static_cast<int>(std::find(board.begin(), board.end(), king) - board.begin());
}
}  // namespace

std::int8_t SetupText::pieceOf(char letter) {
    const std::string_view types = Position::lettersOfPieces.substr(1);  // "PNBRQK": 1 to 6
    const bool black = letter >= 'a' && letter <= 'z';
    const std::size_t i = types.find(black ? static_cast<char>(letter - 'a' + 'A') : letter);
    if (i == std::string_view::npos) return Position::EMPTY_SQUARE;
    const int type = static_cast<int>(i) + 1;
    return static_cast<std::int8_t>(black ? -type : type);
}

SetupText SetupText::read(std::string_view board, std::string_view side, std::string_view castles,
                          std::string_view enPassant) {
    SetupText setup;
    setup.whiteToMove = side == "w";
    Board squares{};
    setup.problem = walkBoard(board, squares);
    if (setup.problem.empty()) setup.problem = countProblem(squares);
    if (!setup.problem.empty()) return setup;
    if (enPassant != "-") {
        setup.enPassantTarget = sq::fromName(enPassant);
        if (setup.enPassantTarget < 0) {
            setup.problem = "the en-passant field is neither - nor a square name";
            return setup;
        }
    }
    // The pawn to capture is the one that passed over the target: a rank nearer the middle.
    const int target = setup.enPassantTarget;
    const int pawn = target < 0 ? -1 : target > sq::H4 ? target - 8 : target + 8;
    Position& p = setup.position;
    p.setBoard(has(castles, 'K'), has(castles, 'Q'), has(castles, 'k'), has(castles, 'q'), pawn);
    for (int rank = 7; rank >= 0; --rank) {
        for (int square = 8 * rank; square < 8 * rank + 8; ++square) {
            if (squares[square] != Position::EMPTY_SQUARE) p.setPiece(square, squares[square]);
        }
    }
    assert(p.isConsistent());
    return setup;
}

SetupText SetupText::read(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::string board, side, castles, enPassant;
    if (!(in >> board >> side >> castles >> enPassant)) {
        SetupText setup;
        setup.problem = "the set-up text lacks one of its four fields";
        return setup;
    }
    return read(board, side, castles, enPassant);
}

void SetupText::validate() {
    if (!problem.empty()) return;
    const Position& p = position;
    for (int square = 0; square < 64; ++square) {
        const bool edge = Position::row[square] == 0 || Position::row[square] == 7;
        if (edge && std::abs(p.chessboard[square]) == Position::WHITE_PAWN) {
            problem = "a pawn stands on rank 1 or rank 8";
            return;
        }
    }
    const auto& board = p.chessboard;
    if (std::count(board.begin(), board.end(), Position::WHITE_KING) != 1) {
        problem = "White does not have exactly one king";
    } else if (std::count(board.begin(), board.end(), Position::BLACK_KING) != 1) {
        problem = "Black does not have exactly one king";
    } else if (whiteToMove ? p.attackedSquareByWhite(kingSquare(p, Position::BLACK_KING))
                           : p.attackedSquareByBlack(kingSquare(p, Position::WHITE_KING))) {
        // The side to move could take the king: no game reaches that, and no move is legal.
        problem = "the side not to move is in check";
    }
}

void SetupText::dropWhatTheBoardCannotHonour() {
    Position& p = position;
    // The generator trusts a right: one without its king and rook would castle a phantom rook.
    const auto home = [&p](int kingSquare, int rookSquare, int colour) {
        return p.chessboard[kingSquare] == colour * Position::WHITE_KING &&
               p.chessboard[rookSquare] == colour * Position::WHITE_ROOK;
    };
    p.whiteShortCastle = p.whiteShortCastle && home(sq::E1, sq::H1, 1);
    p.whiteLongCastle = p.whiteLongCastle && home(sq::E1, sq::A1, 1);
    p.blackShortCastle = p.blackShortCastle && home(sq::E8, sq::H8, -1);
    p.blackLongCastle = p.blackLongCastle && home(sq::E8, sq::A8, -1);
    p.pawnToCapture = pawnThatCanBeTaken();
}

// The generator would take whatever stands on the pawn's square: keep only the opponent's pawn
// in front of an empty target on rank 3 or 6.
int SetupText::pawnThatCanBeTaken() const {
    const int target = enPassantTarget;
    const auto& board = position.chessboard;
    if (target < 0 || board[target] != Position::EMPTY_SQUARE) return -1;
    if (Position::row[target] == 5) {
        const bool there = board[target - 8] == Position::BLACK_PAWN;
        return there && whiteToMove ? target - 8 : -1;
    }
    if (Position::row[target] == 2) {
        const bool there = board[target + 8] == Position::WHITE_PAWN;
        return there && !whiteToMove ? target + 8 : -1;
    }
    return -1;
}
