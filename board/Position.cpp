// Bookkeeping of Position: the start position, set-up, placing and removing pieces (which keeps
// the piece lists and material sums), copying, and the check that all of it agrees with the
// board. The order of setPiece calls fixes the order of the piece lists, and with it the order
// in which moves are generated.
#include "board/Position.h"

#include <bit>
#include <cassert>

#include "board/Bitboards.h"

// One cache of 2285713 eight-byte slots, about 18 MB, serves the whole process. Being static, it
// is no part of a Position, so copying a position copies no cache entry.
Pawns Position::pawns(Position::MAX_HASH_SIZE);

namespace {
// Drops `square` from a list: the last valid entry fills its slot.
void removeFromList(std::array<int, Position::MAX_PIECES>& list, int& count, int square) {
    // Removal does not keep the list's order: taking 12 out of {4, 12, 20, 28} leaves {4, 28, 20},
    // with a stale 28 past the count. A square that is not listed changes nothing.
    for (int i = 0; i < count; ++i) {
        if (list[i] == square) {
            list[i] = list[count - 1];
            --count;
            return;
        }
    }
}
}  // namespace

// Works from the difference between the old and the new occupant, so board, lists, sums and
// occupancy words must agree on entry. `square` must be 0 to 63. Castling rights and pawnToCapture
// are left alone, and a caller that moves a king or rook has to see to them itself.
void Position::setPiece(int square, std::int8_t piece) {
    const std::int8_t old = chessboard[square];
    // The words depend only on the new piece's sign, so this one call covers placing, replacing
    // and clearing. EMPTY_SQUARE clears the square's bit in both.
    placeBits(square, piece);
    // Clearing a square that is already empty takes neither branch and changes nothing.
    if (piece == EMPTY_SQUARE) {
        if (old > 0) {
            whiteMaterial -= pieceValue[old];
            chessboard[square] = EMPTY_SQUARE;
            removeFromList(whitePieces, numberOfWhitePieces, square);
        } else if (old < 0) {
            blackMaterial -= pieceValue[-old];
            chessboard[square] = EMPTY_SQUARE;
            removeFromList(blackPieces, numberOfBlackPieces, square);
        }
        return;
    }
    if (piece > 0) {
        if (old == EMPTY_SQUARE) {
            whiteMaterial += pieceValue[piece];
            // Appending does not test the bound: the list has MAX_PIECES (16) entries, so the side
            // may hold at most 15 pieces before this.
            whitePieces[numberOfWhitePieces++] = square;
        } else if (old < 0) {
            blackMaterial -= pieceValue[-old];
            whiteMaterial += pieceValue[piece];
            whitePieces[numberOfWhitePieces++] = square;
            removeFromList(blackPieces, numberOfBlackPieces, square);
        } else {
            // Same colour on both sides of the change: the square is already listed and keeps its
            // place, and only the difference in value counts. Appending here would list it twice.
            whiteMaterial += pieceValue[piece] - pieceValue[old];
        }
    } else {
        if (old == EMPTY_SQUARE) {
            blackMaterial += pieceValue[-piece];
            blackPieces[numberOfBlackPieces++] = square;
        } else if (old > 0) {
            whiteMaterial -= pieceValue[old];
            blackMaterial += pieceValue[-piece];
            blackPieces[numberOfBlackPieces++] = square;
            removeFromList(whitePieces, numberOfWhitePieces, square);
        } else {
            blackMaterial += pieceValue[-piece] - pieceValue[-old];
        }
    }
    chessboard[square] = piece;
}

void Position::initPosition() {
    // Empties the board first, because setPiece appends to whatever the lists already hold.
    // Afterwards whitePieces runs 0 to 15, and blackPieces runs 56 to 63, then 48 to 55.
    setBoard(true, true, true, true, -1);
    constexpr std::int8_t backRank[8] = {WHITE_ROOK, WHITE_KNIGHT, WHITE_BISHOP, WHITE_QUEEN,
                                         WHITE_KING, WHITE_BISHOP, WHITE_KNIGHT, WHITE_ROOK};
    for (int file = 0; file < 8; ++file) setPiece(file, backRank[file]);
    for (int file = 0; file < 8; ++file) setPiece(8 + file, WHITE_PAWN);
    for (int file = 0; file < 8; ++file) {
        setPiece(56 + file, static_cast<std::int8_t>(-backRank[file]));
    }
    for (int file = 0; file < 8; ++file) setPiece(48 + file, BLACK_PAWN);
    assert(isConsistent());
}

// Leaves an empty board for setPiece to fill. Zero counts are enough to empty the lists, whose old
// entries stay behind as stale ones. The evaluation counters are not reset either.
void Position::setBoard(bool whiteShort, bool whiteLong, bool blackShort, bool blackLong,
                        int enPassant) {
    chessboard.fill(EMPTY_SQUARE);
    // setPiece touches only its own square's bit, so a bit left over from the previous board would
    // survive the new set-up.
    whiteSquares = 0;
    blackSquares = 0;
    numberOfWhitePieces = 0;
    numberOfBlackPieces = 0;
    whiteMaterial = 0;
    blackMaterial = 0;
    whiteShortCastle = whiteShort;
    whiteLongCastle = whiteLong;
    blackShortCastle = blackShort;
    blackLongCastle = blackLong;
    pawnToCapture = enPassant;
    assert(isConsistent());
}

namespace {
// The first `count` entries of `from`; the stale entries of `to` past it stay as they are. A
// select over every entry lets the compiler copy whole vectors instead of looping on the count.
void copyList(std::array<int, Position::MAX_PIECES>& to,
              const std::array<int, Position::MAX_PIECES>& from, int count) {
    for (int i = 0; i < Position::MAX_PIECES; ++i) to[i] = i < count ? from[i] : to[i];
}
}  // namespace

// The public evaluation counters are not copied, so the target keeps its own until
// calculateGamePhase refreshes them. Plain assignment would copy them along with the stale list
// entries.
void Position::copyPosition(const Position& p) {
    chessboard = p.chessboard;
    whiteSquares = p.whiteSquares;
    blackSquares = p.blackSquares;
    // Each count goes before its list, since copyList is given the member just assigned here.
    numberOfWhitePieces = p.numberOfWhitePieces;
    copyList(whitePieces, p.whitePieces, numberOfWhitePieces);
    numberOfBlackPieces = p.numberOfBlackPieces;
    copyList(blackPieces, p.blackPieces, numberOfBlackPieces);
    whiteShortCastle = p.whiteShortCastle;
    whiteLongCastle = p.whiteLongCastle;
    blackShortCastle = p.blackShortCastle;
    blackLongCastle = p.blackLongCastle;
    pawnToCapture = p.pawnToCapture;
    whiteMaterial = p.whiteMaterial;
    blackMaterial = p.blackMaterial;
    assert(isConsistent());
}

// Starts from a default Position, so the duplicate's evaluation counters are zero whatever this
// position holds.
Position Position::duplicatePosition() const {
    Position copy;
    copy.copyPosition(*this);
    return copy;
}

namespace {
std::string named(int square) { return std::string(tables::codesOfSquares[square]); }

// One side's list against the board: `onBoard` holds the squares of its pieces, `occupancy`
// the word kept beside the board.
std::string sideInconsistency(const std::string& list,
                              const std::array<int, Position::MAX_PIECES>& entries, int count,
                              bitboards::Bits onBoard, bitboards::Bits occupancy) {
    // The tests build on each other: the count must be in range before it bounds the loop, and a
    // square must be 0 to 63 before it is used as a shift.
    if (count < 0 || count > Position::MAX_PIECES) {
        return list + " has " + std::to_string(count) + " entries";
    }
    bitboards::Bits listed = 0;
    for (int i = 0; i < count; ++i) {
        const int square = entries[i];
        if (square < 0 || square > 63) {
            return list + "[" + std::to_string(i) + "] is " + std::to_string(square);
        }
        // Duplicates have to be caught while the set is built, because a square listed twice
        // yields the same set as one listed once.
        if ((listed & bitboards::bit(square)) != 0) {
            return list + " lists " + named(square) + " twice";
        }
        listed |= bitboards::bit(square);
    }
    if (listed != onBoard) {
        // The lowest differing square is reported. With 0 and 4 listed but pieces on 0 and 12, the
        // difference is {4, 12}, so the text says that the list "lists" square 4; were 4 listed
        // correctly as well, it would say "misses" 12.
        const int square = std::countr_zero(listed ^ onBoard);
        return list + ((listed & bitboards::bit(square)) != 0 ? " lists " : " misses ") +
               named(square);
    }
    // The list has matched the board by now, so a difference here lies in the occupancy word
    // alone.
    if (occupancy != onBoard) {
        return "the occupancy word of " + list + " is wrong on " +
               named(std::countr_zero(occupancy ^ onBoard));
    }
    return {};
}

std::string materialInconsistency(const std::string& field, int material, int onBoard) {
    if (material == onBoard) return {};
    return field + " is " + std::to_string(material) + " for a board worth " +
           std::to_string(onBoard);
}
}  // namespace

std::string Position::inconsistency() const {
    bitboards::Bits white = 0, black = 0;
    int whiteSum = 0, blackSum = 0;
    for (int s = 0; s < 64; ++s) {
        const int piece = chessboard[s];
        // Checked before the code is used, since its absolute value indexes pieceValue.
        if (piece < BLACK_KING || piece > WHITE_KING) {
            return named(s) + " holds the piece code " + std::to_string(piece);
        }
        if (piece > 0) {
            white |= bitboards::bit(s);
            whiteSum += pieceValue[piece];
        } else if (piece < 0) {
            black |= bitboards::bit(s);
            blackSum += pieceValue[-piece];
        }
    }
    // All four texts are built before the loop starts; their order only decides which problem is
    // reported, lists ahead of material.
    for (const std::string& problem :
         {sideInconsistency("whitePieces", whitePieces, numberOfWhitePieces, white, whiteSquares),
          sideInconsistency("blackPieces", blackPieces, numberOfBlackPieces, black, blackSquares),
          materialInconsistency("whiteMaterial", whiteMaterial, whiteSum),
          materialInconsistency("blackMaterial", blackMaterial, blackSum)}) {
        if (!problem.empty()) return problem;
    }
    return {};
}
