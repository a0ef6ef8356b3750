// Setting up a position from a board string, and writing the game record as a PGN file. A
// set-up line is read and checked whole before any game state changes, so a refused one leaves
// the game as it was; rights that the board cannot honour are dropped rather than trusted.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

#include "driver/Engine.h"
#include "search/Search.h"

namespace {
using Board = std::array<std::int8_t, 64>;

constexpr int A1 = 0, E1 = 4, H1 = 7, A8 = 56, E8 = 60, H8 = 63;
constexpr int MAX_PIECES = 16;  // the capacity of a colour's piece list

std::int8_t pieceOf(char letter) {
    constexpr std::string_view WHITE = "PNBRQK", BLACK = "pnbrqk";  // codes 1 to 6
    if (const auto i = WHITE.find(letter); i != std::string_view::npos) {
        return static_cast<std::int8_t>(i + 1);
    }
    if (const auto i = BLACK.find(letter); i != std::string_view::npos) {
        return static_cast<std::int8_t>(-static_cast<int>(i) - 1);
    }
    return Position::EMPTY_SQUARE;
}

std::string rankProblem(int rank) {
    return "rank " + std::to_string(rank + 1) + " does not hold exactly 8 squares";
}

std::string characterProblem(char c) {
    if (c > ' ' && c < 127) return std::string("the board holds the character '") + c + "'";
    return "the board holds a character that is no piece letter, digit 1 to 8 or '/'";
}

// Ranks 8 to 1, each from file a to h, '/' between them, a digit for a run of empty squares.
// Returns the problem, or "" when the string fills exactly the 64 squares.
std::string readBoard(const std::string& text, Board& board) {
    int rank = 7, file = 0;
    for (const char c : text) {
        if (c == '/') {
            if (file != 8) return rankProblem(rank);
            if (rank == 0) return "the board has more than 8 ranks";
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
            if (file > 8) return rankProblem(rank);
        } else if (const std::int8_t piece = pieceOf(c); piece != Position::EMPTY_SQUARE) {
            if (file == 8) return rankProblem(rank);
            board[8 * rank + file++] = piece;
        } else {
            return characterProblem(c);
        }
    }
    if (rank != 0) return "the board has fewer than 8 ranks";
    return file == 8 ? "" : rankProblem(0);
}

// What the piece lists and the generator need: room in the lists, one king a side, and no
// pawn where it could never have come from or would have to be promoted already.
std::string piecesProblem(const Board& board) {
    int white = 0, black = 0, whiteKings = 0, blackKings = 0;
    for (int square = 0; square < 64; ++square) {
        const std::int8_t piece = board[square];
        white += piece > 0;
        black += piece < 0;
        whiteKings += piece == Position::WHITE_KING;
        blackKings += piece == Position::BLACK_KING;
        const bool edge = Position::row[square] == 0 || Position::row[square] == 7;
        if (edge && (piece == Position::WHITE_PAWN || piece == Position::BLACK_PAWN)) {
            return "a pawn stands on rank 1 or rank 8";
        }
    }
    if (white > MAX_PIECES) return "White has more than 16 pieces";
    if (black > MAX_PIECES) return "Black has more than 16 pieces";
    if (whiteKings != 1) return "White does not have exactly one king";
    if (blackKings != 1) return "Black does not have exactly one king";
    return "";
}

// The target square of the field, -1 for "-"; none for a field that is no square of rank 3 or 6.
std::optional<int> readEnPassant(const std::string& field) {
    if (field == "-") return -1;
    if (field.size() != 2 || field[0] < 'a' || field[0] > 'h') return std::nullopt;
    if (field[1] != '3' && field[1] != '6') return std::nullopt;
    return (field[0] - 'a') + 8 * (field[1] - '1');
}

// The square of the pawn that has just made its double step, or -1 when the board says it
// cannot have: it must be the opponent's pawn in front of an empty target square.
int pawnToCaptureSquare(const Board& board, int target, bool whiteToMove) {
    if (target < 0 || board[target] != Position::EMPTY_SQUARE) return -1;
    if (target > 31) {
        const bool there = board[target - 8] == Position::BLACK_PAWN;
        return there && whiteToMove ? target - 8 : -1;
    }
    const bool there = board[target + 8] == Position::WHITE_PAWN;
    return there && !whiteToMove ? target + 8 : -1;
}

int kingSquare(const Board& board, std::int8_t king) {
    return static_cast<int>(std::find(board.begin(), board.end(), king) - board.begin());
}

// Builds the set-up position in `q`; returns the problem, or "" when it can be played.
std::string setUp(Position& q, const std::string& position, bool whiteToMove,
                  const std::string& castles, const std::string& enPassant) {
    Board board{};
    if (std::string problem = readBoard(position, board); !problem.empty()) return problem;
    if (std::string problem = piecesProblem(board); !problem.empty()) return problem;
    const std::optional<int> target = readEnPassant(enPassant);
    if (!target) return "the en-passant field is neither - nor a square on rank 3 or 6";

    // A right whose king or rook is not at home would let the generator castle a phantom rook.
    const auto right = [&](char letter, int king, int rook) {
        const std::int8_t kingCode = king == E1 ? Position::WHITE_KING : Position::BLACK_KING;
        return castles.find(letter) != std::string::npos && board[king] == kingCode &&
               board[rook] == (kingCode > 0 ? Position::WHITE_ROOK : Position::BLACK_ROOK);
    };
    q.setBoard(right('K', E1, H1), right('Q', E1, A1), right('k', E8, H8), right('q', E8, A8),
               pawnToCaptureSquare(board, *target, whiteToMove));
    for (int square = A8; square >= 0; square -= 8) {  // the order of the board string
        for (int file = 0; file < 8; ++file) {
            if (board[square + file] != Position::EMPTY_SQUARE) {
                q.setPiece(square + file, board[square + file]);
            }
        }
    }
    // The side to move could take the king: no game reaches that, and no move would be legal.
    const bool kingAttacked =
        whiteToMove ? q.attackedSquareByWhite(kingSquare(board, Position::BLACK_KING))
                    : q.attackedSquareByBlack(kingSquare(board, Position::WHITE_KING));
    return kingAttacked ? "the side not to move is in check" : "";
}

std::string resultText(const std::string& result) {
    if (result == "whitewon") return "1-0";
    if (result == "draw") return "1/2-1/2";
    if (result == "blackwon") return "0-1";
    return "*";
}

// Today's local date as yyyy.MM.dd.
std::string today() {
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    char text[16] = "";
    if (local != nullptr) std::strftime(text, sizeof text, "%Y.%m.%d", local);
    return text;
}
}  // namespace

void Engine::setboardCmd(const std::string& position, const std::string& sideToMove,
                         const std::string& castles, const std::string& pawnToCapture, int number) {
    Position q;
    const std::string problem = setUp(q, position, sideToMove == "w", castles, pawnToCapture);
    if (!problem.empty()) {
        writeOutput(xboard ? "tellusererror Illegal position\n"
                           : "Illegal position: " + problem + "\n");
        return;
    }
    p = q;
    // The moves of the current time-control period already played, in 64 bits for the extremes.
    const std::int64_t played = std::int64_t{number} - 1;
    const std::int64_t inPeriod = levelMoves != 0 ? played % levelMoves : played;
    numberOfMoves =
        static_cast<int>(std::max<std::int64_t>(inPeriod, std::numeric_limits<int>::min()));
    moveNumber = number;
    openingMoves = '?';  // no book line begins with it
    if (sideToMove == "w") {
        whiteCmd();
    } else {
        blackCmd();
    }
    Search::resetNumberOfElements();
    wasGo = false;
    if (!xboard) displayCmd();
}

// A file that cannot be written costs the game nothing: one line on standard error says so.
void Engine::savegameCmd(int round, const std::string& result) {
    const std::string text = resultText(result);
    const std::string name = "game" + std::to_string(round) + ".pgn";
    std::ofstream file(directory / name, std::ios::out | std::ios::trunc | std::ios::binary);
    const bool opened = file.is_open();
    const int openError = errno;
    file << "[Event \"Computer chess game\"]\n"
         << "[Site \"?\"]\n"
         << "[Date \"" << today() << "\"]\n"
         << "[Round \"" << round << "\"]\n"
         << "[White \"" << (computerWhite ? "Tavrin" : "Opponent") << "\"]\n"
         << "[Black \"" << (computerWhite ? "Opponent" : "Tavrin") << "\"]\n"
         << "[Result \"" << text << "\"]\n"
         << gamePGN << (gamePGN.empty() ? "" : " ") << text << '\n';
    file.close();
    if (!file) {
        const std::string reason = opened ? "" : ": " + std::generic_category().message(openError);
        std::cerr << "Tavrin: cannot write the game file " << name << reason << std::endl;
    }
}
