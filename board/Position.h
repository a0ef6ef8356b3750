// The chess position as the whole engine stores it: board, piece lists, castling and
// en-passant state, material, and the evaluation counters. The side to move always stands
// as White (callers turn the board over after every move), so there is no side-to-move field.
// Its operations are split by topic over the Position*.cpp sources.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>

#include "board/Pawns.h"
#include "board/Squares.h"
#include "board/Tables.h"

class Position final {
public:
    // Piece codes: positive White, negative Black, absolute value is the piece type.
    static constexpr std::int8_t EMPTY_SQUARE = 0;
    static constexpr std::int8_t WHITE_PAWN = 1;
    static constexpr std::int8_t WHITE_KNIGHT = 2;
    static constexpr std::int8_t WHITE_BISHOP = 3;
    static constexpr std::int8_t WHITE_ROOK = 4;
    static constexpr std::int8_t WHITE_QUEEN = 5;
    static constexpr std::int8_t WHITE_KING = 6;
    static constexpr std::int8_t BLACK_PAWN = -1;
    static constexpr std::int8_t BLACK_KNIGHT = -2;
    static constexpr std::int8_t BLACK_BISHOP = -3;
    static constexpr std::int8_t BLACK_ROOK = -4;
    static constexpr std::int8_t BLACK_QUEEN = -5;
    static constexpr std::int8_t BLACK_KING = -6;
    static constexpr std::int8_t NO_PROMOTION = 0;

    // Game phases.
    static constexpr int OPENING = 1;
    static constexpr int MIDDLE_GAME = 2;
    static constexpr int ENDING = 3;
    static constexpr int MATING = 4;

    // Evaluation weights, centipawns. Static evaluation:
    static constexpr int NOT_CENTRALIZED = 15;
    static constexpr int BONUS_FOR_BETTER_SIDE = 100;
    static constexpr int BONUS_FOR_MATING_SIDE = 1000;
    static constexpr int DISTANCE_FROM_CORNER = 10;
    static constexpr int DISTANCE_FROM_KING = 10;
    static constexpr int UNSAFE_KNIGHT = 10;
    static constexpr int BAD_BISHOP = 3;
    static constexpr int BISHOP_TRAPPED = 150;
    // Pawn structure:
    static constexpr int ADVANCED_PAWN = 5;
    static constexpr int DIVIDED_PAWNS = 10;
    static constexpr int DOUBLED_PAWNS = 10;
    static constexpr int BACKWARD_PAWN = 30;
    static constexpr int PASSED_PAWN = 20;
    // Middle-game rules:
    static constexpr int UNDEVELOPED_PAWN = 10;
    static constexpr int PAWN_BLOCKING_BISHOP = 10;
    static constexpr int EARLY_QUEEN_DEVELOPMENT = 15;
    static constexpr int BLOCKED_QUEENS_GAMBIT_PAWN = 10;
    static constexpr int UNSAFE_KING = 30;
    static constexpr int KING_ON_OPEN_LINE = 20;
    static constexpr int KNIGHT_ON_BORDER = 10;

    // Castling hash keys.
    static constexpr int zobristWhiteShortCastle = tables::zobristWhiteShortCastle;
    static constexpr int zobristWhiteLongCastle = tables::zobristWhiteLongCastle;
    static constexpr int zobristBlackShortCastle = tables::zobristBlackShortCastle;
    static constexpr int zobristBlackLongCastle = tables::zobristBlackLongCastle;

    // Class-wide state, built once and then only read (the cache's contents excepted).
    static constexpr int MAX_HASH_SIZE = 2285713;
    static Pawns pawns;

    static constexpr auto& row = tables::row;
    static constexpr auto& column = tables::column;
    static constexpr auto& opposite = tables::opposite;
    static constexpr auto& codesOfSquares = tables::codesOfSquares;
    static constexpr auto& lettersOfPieces = tables::lettersOfPieces;
    static constexpr auto& pieceValue = tables::pieceValue;
    static constexpr auto& fromCentre = tables::fromCentre;
    static constexpr auto& fromCorner = tables::fromCorner;
    static constexpr auto& marlet = tables::marlet;
    static constexpr auto& marletEnding = tables::marletEnding;
    static constexpr auto& zobrist = tables::zobrist;
    static constexpr auto& zobristPawnToCapture = tables::zobristPawnToCapture;
    static constexpr auto& kingMoves = tables::kingMoves;
    static constexpr auto& knightMoves = tables::knightMoves;
    static constexpr auto& rookMoves = tables::rookMoves;
    static constexpr auto& bishopMoves = tables::bishopMoves;

    Position() = default;

    // Bookkeeping (Position.cpp).
    void initPosition();
    void setBoard(bool whiteShortCastle, bool whiteLongCastle, bool blackShortCastle,
                  bool blackLongCastle, int pawnToCapture);
    void setPiece(int square, std::int8_t piece);
    std::int8_t getPiece(int square) const { return chessboard[square]; }
    void copyPosition(const Position& p);
    Position duplicatePosition() const;
    // The first way in which the piece lists, their counts, the material sums and the occupancy
    // words disagree with the board, or an empty text when they agree. The list entries past
    // the counts are stale and not looked at; the castling rights and the en-passant square
    // are not derived from the board (a set-up may grant a right without its rook), so they
    // are not judged. Debug builds assert it after every operation that changes a position.
    std::string inconsistency() const;
    bool isConsistent() const { return inconsistency().empty(); }

    // Moves and turning over (PositionMoves.cpp).
    void makeMove(std::int16_t move, std::int8_t promotedPiece);
    void invertPosition();
    // The search's one-pass forms. copyInverted(p) leaves what copyPosition(p) and then
    // invertPosition() leave, and copyMakeInverted(p, move) what copyPosition(p),
    // makeMove(move, WHITE_QUEEN) and invertPosition() leave, except in the stale list entries
    // past the counts, which take p's (mirrored).
    void copyInverted(const Position& p);
    void copyMakeInverted(const Position& p, std::int16_t move);
    static std::string moveToString(std::int16_t move, bool moveOfWhite);
    static std::int16_t createMove(int fromSquare, int toSquare) {
        return movecode::of(fromSquare, toSquare);
    }
    bool isBlackKingBeingCaptured(std::int16_t move) const {
        return chessboard[movecode::to(move)] == BLACK_KING;
    }

    // Attack tests and mobility (PositionAttacks.cpp).
    bool attackedSquareByBlack(int square) const;
    bool attackedSquareByWhite(int square) const;
    bool attackedWhiteKing() const;
    int countWhiteMoves() const;
    int countBlackMoves() const;
    bool isHangingAnything() const;

    // Move generation (PositionMovegen.cpp). `moves` holds at least MAX_GENERATED entries,
    // which is room for every pseudo-legal move of any position, so no move is ever cut off:
    // a side has at most MAX_PIECES pieces, and none has more moves than a queen on a centre
    // square of an empty board, 27 (a king has at most 8 steps and 2 castlings, a knight 8, a
    // pawn 6). PositionMovegen.cpp checks the queen's 27 against the move tables.
    static constexpr int MAX_PIECES = 16;  // entries of each piece list
    static constexpr int MOST_MOVES_OF_A_PIECE = 27;
    static constexpr int MAX_GENERATED = MAX_PIECES * MOST_MOVES_OF_A_PIECE;  // 432
    int generateMoves(std::int16_t* moves, bool forced) const;
    // What generateMoves(moves, true) returns and writes before that count, for the search's
    // captures-only nodes; the quiet moves after it are counted but not written.
    int generateKeyedMoves(std::int16_t* moves) const;

    // Hash codes and texts (PositionText.cpp).
    int getHashCode() const;
    int getHashPawnCode() const;
    std::string toString() const;
    std::string toStringInverted() const;
    std::string dumpObject() const;

    // Game phase and material (PositionEval.cpp).
    int calculateGamePhase();
    int getMaterialBalance() const { return whiteMaterial - blackMaterial; }
    bool useNullMoveHeuristic() const {
        return whiteMaterial + blackMaterial >=
               2 * tables::pieceValue[WHITE_KING] + 18 * tables::pieceValue[WHITE_PAWN];
    }

    // Static evaluations (PositionEval.cpp, PositionPawns.cpp, PositionPieceSquares.cpp).
    int evaluatePosition();
    int pawnsEvaluation(int gamePhase);
    int evaluatePosition2();

    // Evaluation counters: refreshed by calculateGamePhase, stale after any change.
    int numberOfWhiteUnmovedMinorPieces = 0;
    int numberOfBlackUnmovedMinorPieces = 0;
    int numberOfWhitePawns = 0;
    int numberOfBlackPawns = 0;
    int valueOfWhitePieces = 0;
    int valueOfBlackPieces = 0;
    int numberOfWhiteKnights = 0;
    int numberOfBlackKnights = 0;
    int numberOfWhiteBishops = 0;
    int numberOfBlackBishops = 0;
    int numberOfWhiteQueens = 0;
    int numberOfBlackQueens = 0;
    int whiteKingSquare = 0;
    int blackKingSquare = 0;
    std::array<int, 8> whitePawns{};
    std::array<int, 8> blackPawns{};

    // Game state: what copyPosition copies and makeMove changes. The fields are public, as the
    // search and the driver read them, but the board, the lists, their counts and the material
    // sums are changed only by setBoard, initPosition and setPiece, by copying, by making a move
    // and by turning over: the private occupancy words follow those operations and nothing
    // else. (The castling rights and pawnToCapture are not derived from the board; the search's
    // pass and the set-up reader write them directly.)
    Board chessboard{};
    std::array<int, MAX_PIECES> whitePieces{};
    int numberOfWhitePieces = 0;
    std::array<int, MAX_PIECES> blackPieces{};
    int numberOfBlackPieces = 0;
    bool whiteShortCastle = false;
    bool whiteLongCastle = false;
    bool blackShortCastle = false;
    bool blackLongCastle = false;
    int pawnToCapture = -1;
    int whiteMaterial = 0;
    int blackMaterial = 0;

private:
    void middleGameRules(int& eval) const;
    int pawnsEvaluation(int gamePhase, int hashPawnCode);
    // One body per side, so neither test pays for the other's branches.
    template <int SIGN>
    bool attackedBy(int square) const;
    // Squares of each colour, bit n for square n: the board's occupancy, kept in step with
    // chessboard by every change of it, so attack tests can skip empty squares.
    std::uint64_t whiteSquares = 0;
    std::uint64_t blackSquares = 0;
    void placeBits(int square, std::int8_t piece) {
        const std::uint64_t bit = std::uint64_t{1} << square;
        whiteSquares = (whiteSquares & ~bit) | (piece > 0 ? bit : 0);
        blackSquares = (blackSquares & ~bit) | (piece < 0 ? bit : 0);
    }
};

static_assert(std::is_trivially_copyable_v<Position>);
static_assert(sizeof(Position) <= 352);
