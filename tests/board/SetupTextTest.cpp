// The set-up reader on its own: the order in which it places pieces (the piece lists, and so the
// move order, follow it), and its three steps kept apart: reading keeps the fields as written,
// validating names what no game position may hold, dropping removes what the board cannot honour.
// The walk's accepted and refused board strings are judged through the driver (SetupTest).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Position.h"
#include "board/SetupText.h"
#include "board/Squares.h"

namespace {

TEST(SetupText, PiecesArePlacedFromRankEightDown) {
    const SetupText setup =
        SetupText::read("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    ASSERT_EQ(setup.problem, "");
    const Position& p = setup.position;
    Position start;
    start.initPosition();
    EXPECT_EQ(p.chessboard, start.chessboard);
    const std::vector<int> white(p.whitePieces.begin(), p.whitePieces.begin() + 16);
    const std::vector<int> black(p.blackPieces.begin(), p.blackPieces.begin() + 16);
    EXPECT_EQ(white, (std::vector<int>{8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(black,
              (std::vector<int>{56, 57, 58, 59, 60, 61, 62, 63, 48, 49, 50, 51, 52, 53, 54, 55}));
    EXPECT_EQ(p.numberOfWhitePieces, 16);
    EXPECT_EQ(p.numberOfBlackPieces, 16);
    EXPECT_EQ(p.whiteMaterial, start.whiteMaterial);
    EXPECT_EQ(p.blackMaterial, start.blackMaterial);
    EXPECT_TRUE(setup.whiteToMove);
}

// Rights and the en-passant pawn stay as written until the driver's step drops them.
TEST(SetupText, FieldsAreKeptAsWrittenUntilDropped) {
    SetupText setup = SetupText::read("4k3/8/8/8/8/8/8/R3K3 b qkQK e3");
    ASSERT_EQ(setup.problem, "");
    const Position& p = setup.position;
    EXPECT_FALSE(setup.whiteToMove);
    EXPECT_EQ(setup.enPassantTarget, sq::E3);
    EXPECT_TRUE(p.whiteShortCastle && p.whiteLongCastle && p.blackShortCastle && p.blackLongCastle);
    EXPECT_EQ(p.pawnToCapture, sq::E4);  // behind the target, where no pawn stands
    setup.validate();
    EXPECT_EQ(setup.problem, "");
    setup.dropWhatTheBoardCannotHonour();
    EXPECT_FALSE(p.whiteShortCastle);
    EXPECT_TRUE(p.whiteLongCastle);
    EXPECT_FALSE(p.blackShortCastle || p.blackLongCastle);
    EXPECT_EQ(p.pawnToCapture, -1);
}

struct StepCase {
    std::string text;
    std::string readProblem;      // of reading alone
    std::string validateProblem;  // after validating as well
};

// Reading refuses only what the text cannot be and what the piece lists cannot hold; a board
// without a king or with a pawn on the last rank is a fixture until it is validated.
TEST(SetupText, ReadingAndValidatingAreSeparateSteps) {
    const std::vector<StepCase> cases = {
        {"7k/8/8/8/8/8/8/p2p3p w - -", "", "a pawn stands on rank 1 or rank 8"},
        {"8/8/8/8/8/8/8/R3K3 w - -", "", "Black does not have exactly one king"},
        {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "", "the side not to move is in check"},
        {"KKKKKKKK/KKKKKKKK/K7/8/8/8/8/k7 w - -", "White has more than 16 pieces",
         "White has more than 16 pieces"},
        {"4k3/8/8/8/8/8/8/4K3 w -", "the set-up text lacks one of its four fields",
         "the set-up text lacks one of its four fields"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 7 not-read", "", ""},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.text);
        SetupText setup = SetupText::read(c.text);
        EXPECT_EQ(setup.problem, c.readProblem);
        setup.validate();
        EXPECT_EQ(setup.problem, c.validateProblem);
    }
}

TEST(SetupText, PieceLetters) {
    const std::string letters = "PNBRQKpnbrqk";
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const int type = static_cast<int>(i % 6) + 1;
        EXPECT_EQ(SetupText::pieceOf(letters[i]), i < 6 ? type : -type) << letters[i];
    }
    for (const char c : std::string(" xX1/-\xc3")) {
        EXPECT_EQ(SetupText::pieceOf(c), Position::EMPTY_SQUARE) << int{c};
    }
}

}  // namespace
