// The opening book: continuation counting, the silence rules and line endings.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "driver/Book.h"

namespace {

// Book is used through static calls, so its state outlives a test; a test sets up its own book
// before asking for moves.
class BookTest : public ::testing::Test {
protected:
    void useBook(const std::string& contents) {
        // The process number in the name keeps test processes that run at the same time from
        // overwriting each other's book.
        path = (std::filesystem::temp_directory_path() /
                ("tavrin-book-" + std::to_string(::getpid()) + ".txt"))
                   .string();
        // Binary mode keeps the line endings exactly as given. The temporary stream is closed at
        // the end of this statement, so the contents are on file before the book is opened.
        std::ofstream(path, std::ios::binary) << contents;
        Book::open(path);
    }
    void TearDown() override {
        // The path is empty in a test that never called useBook.
        if (!path.empty()) std::filesystem::remove(path);
    }
    std::string path;
};

std::string lines(const std::string& line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += line + "\n";
    return out;
}

TEST_F(BookTest, ChoosesContinuationsAsOftenAsPlayed) {
    useBook(lines("e2e4e7e5", 5) + lines("d2d4d7d5", 3));
    std::map<std::string, int> seen;
    const int draws = 8000;
    for (int i = 0; i < draws; ++i) ++seen[Book::getBestMove("")];
    // Checked before the lookups below, because operator[] would add a missing move with a count
    // of zero.
    ASSERT_EQ(seen.size(), 2u);
    // 5000 and 3000 are expected of 8000 draws. The standard deviation is about 43, so a margin of
    // 350 practically never fails by chance.
    EXPECT_NEAR(seen["e2e4"], draws * 5 / 8, 350);
    EXPECT_NEAR(seen["d2d4"], draws * 3 / 8, 350);
}

// The order of the calls matters: the same key answers g1f3 before the silence and nothing after
// it, until the empty key starts a new game.
TEST_F(BookTest, NeedsThreeContinuingLinesAndThenStaysSilent) {
    useBook(lines("e2e4c7c5", 2) + lines("e2e4e7e5g1f3", 3) + lines("e2e4e7e6", 4));
    std::string reply = Book::getBestMove("e2e4e7e5");
    EXPECT_EQ(reply, "g1f3");
    EXPECT_EQ(Book::getBestMove("e2e4c7c5"), "");  // two lines only: silent from now on
    EXPECT_EQ(Book::getBestMove("e2e4e7e5"), "");
    EXPECT_EQ(Book::getBestMove("e2e4"), "");
    EXPECT_EQ(Book::getBestMove("").size(), 4u);  // a new game with the engine first
}

TEST_F(BookTest, LineEqualToTheKeyIsNoContinuation) {
    // Three lines begin with the key but two go on from it, one short of the three needed.
    useBook("e2e4\n" + lines("e2e4e7e5", 2));
    EXPECT_EQ(Book::getBestMove("e2e4"), "");
}

TEST_F(BookTest, KeyLengthLimit) {
    std::string key160;
    // 40 moves of four characters make 160, the longest key that is still answered here.
    for (int i = 0; i < 40; ++i) key160 += (i % 2 == 0) ? "g1f3" : "g8f6";
    useBook(lines(key160 + "b1c3", 3) + lines(key160 + "b1c3b8c6", 3));
    EXPECT_EQ(Book::getBestMove(key160), "b1c3");
    // Three lines do continue this key with b8c6, so the silence comes from its length.
    EXPECT_EQ(Book::getBestMove(key160 + "b1c3"), "");  // 164 characters: off
    EXPECT_EQ(Book::getBestMove(key160), "");
}

TEST_F(BookTest, SilentCases) {
    struct Case {
        const char* name;
        std::string contents;
        std::string key;
    };
    const Case cases[] = {
        {"promotion letter", lines("a7a8b7b8", 3), "a7a8q"},
        {"line too short for a move", lines("e2e4e7", 3), "e2e4"},
        {"set-up key", lines("e2e4e7e5", 3), "?"},
        {"empty book", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useBook(c.contents);
        EXPECT_EQ(Book::getBestMove(c.key), "");
    }
}

TEST_F(BookTest, MissingFileGivesNoMove) {
    Book::open("/nonexistent/TavrinBook.txt");
    EXPECT_EQ(Book::getBestMove(""), "");
}

TEST_F(BookTest, AcceptsEveryLineEnding) {
    // The four lines end in CR LF, CR, LF and the end of the file.
    useBook("e2e4e7e5\r\ne2e4e7e5\re2e4e7e5\ne2e4e7e5");
    EXPECT_EQ(Book::getBestMove("e2e4"), "e7e5");
}

}  // namespace
