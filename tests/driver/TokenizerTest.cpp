// The command tokenizer: the worked examples of command lines, number and quote rules, line
// ends, the end of input, and the decoding of non-ASCII input.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/Tokenizer.h"

namespace {
using Line = std::vector<std::string>;

// Every line of `input` as its items; a last line without a line end counts when it has items.
std::vector<Line> linesOf(const std::string& input) {
    std::istringstream in(input);
    Tokenizer st(in);
    std::vector<Line> lines;
    Line line;
    std::string item;
    for (;;) {
        const Tokenizer::Token token = st.next(item);
        if (token == Tokenizer::Token::ITEM) {
            line.push_back(item);
            continue;
        }
        if (token == Tokenizer::Token::END) {
            if (!line.empty()) lines.push_back(line);
            return lines;
        }
        lines.push_back(line);
        line.clear();
    }
}

struct LineCase {
    std::string line;
    Line items;
};

void expectItems(const std::vector<LineCase>& cases) {
    for (const LineCase& c : cases) {
        SCOPED_TRACE("line: " + c.line);
        const std::vector<Line> lines = linesOf(c.line + "\n");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.items);
    }
}
}  // namespace

TEST(Tokenizer, WorkedExamples) {
    expectItems({
        {"e7e8q", {"e7e8q"}},
        {"O-O", {"O-O"}},
        {"level 40 5 0", {"level", "40", "5", "0"}},
        {"level 40 5:30 0", {"level", "40", "5", ":", "30", "0"}},
        {"result 1-0 {White mates}", {"result", "1", "0", "{", "White", "mates", "}"}},
        {"1/2-1/2", {"1", "/2-1/2"}},
        {"time -250", {"time", "-250"}},
        {"operator 007", {"operator", "7"}},
        {"level 40 2.9 0", {"level", "40", "2", "0"}},
        {"1.2.3", {"1", "0"}},
        {"--5", {"-", "-5"}},
        {".", {"0"}},
        {"ponder on # think ahead", {"ponder", "on"}},
        {"save_game", {"save", "_", "game"}},
        {"'some text'", {"'"}},
        {"setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         {"setboard", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", "b", "KQkq", "e3", "0",
          "1"}},
        {"setboard 8/8/4k3/8/8/4K3/8/8 w - - 0 1",
         {"setboard", "8", "/8/4k3/8/8/4K3/8/8", "w", "-", "-", "0", "1"}},
    });
}

TEST(Tokenizer, NumbersTruncateTowardZeroAndStayInTheIntRange) {
    expectItems({
        {"2147483647 2147483648 99999999999999999999", {"2147483647", "2147483647", "2147483647"}},
        {"-2147483648 -2147483649 -99999999999999999999.9",
         {"-2147483648", "-2147483648", "-2147483648"}},
        {"-0.5 -.5 .5. -x -", {"0", "0", "0", "0", "-", "x", "-"}},
        {"-7.99 12abc a-1", {"-7", "12", "abc", "a-1"}},
        {"1..5", {"1", "0"}},
    });
}

TEST(Tokenizer, QuotesCommentsWhiteSpaceAndOrdinaryCharacters) {
    expectItems({
        {"say \"a # b\" done", {"say", "\"", "done"}},
        {"'it\\'s' over", {"'", "over"}},
        {"\"never closed", {"\""}},
        {"# only a comment", {}},
        {std::string("\tpost\x01 \x7f", 8), {"post", "\x7f"}},
        {":_+{}?!", {":", "_", "+", "{", "}", "?", "!"}},
        {std::string("a\0b", 3), {"a", "b"}},
    });
}

TEST(Tokenizer, LineEnds) {
    const std::vector<std::pair<std::string, std::vector<Line>>> cases = {
        {"a\nb\rc\r\nd", {{"a"}, {"b"}, {"c"}, {"d"}}},
        {"\r\n\r\n", {{}, {}}},
        {"\n\r", {{}, {}}},
        {"a\n\nb\n", {{"a"}, {}, {"b"}}},
        {"x\r", {{"x"}}},
        {"", {}},
        {"quit", {{"quit"}}},
        {"'unclosed\nnext", {{"'"}, {"next"}}},
        // An escaped line end stays inside the quoted text, CR LF as one.
        {"\"a\\\nb\" c\nd", {{"\"", "c"}, {"d"}}},
        {"\"a\\\r\nb\" c\nd", {{"\"", "c"}, {"d"}}},
        {"# note\r\nx", {{}, {"x"}}},
    };
    for (const auto& [input, lines] : cases) {
        SCOPED_TRACE("input: " + input);
        EXPECT_EQ(linesOf(input), lines);
    }
}

TEST(Tokenizer, EndOfInputStaysEnded) {
    std::istringstream in("go");
    Tokenizer st(in);
    std::string item;
    EXPECT_EQ(st.next(item), Tokenizer::Token::ITEM);
    EXPECT_FALSE(st.ended());
    EXPECT_EQ(st.next(item), Tokenizer::Token::END);
    EXPECT_EQ(st.next(item), Tokenizer::Token::END);
    EXPECT_TRUE(st.ended());
}

// A carriage return ends the line at once: a sender that ends its lines with CR alone must get
// its answer without sending anything more.
TEST(Tokenizer, CarriageReturnEndsTheLineWithoutReadingAhead) {
    std::istringstream in("xboard\r\nnew\n");
    Tokenizer st(in);
    std::string item;
    ASSERT_EQ(st.next(item), Tokenizer::Token::ITEM);
    ASSERT_EQ(st.next(item), Tokenizer::Token::LINE_END);
    EXPECT_EQ(in.tellg(), 7);
    ASSERT_EQ(st.next(item), Tokenizer::Token::ITEM);
    EXPECT_EQ(item, "new");
}

// UTF-8 characters from U+00A0 on are word characters; bytes that are no well-formed UTF-8 are
// read one by one as Latin-1. Items keep the bytes as typed.
TEST(Tokenizer, DecodesUtf8AndFallsBackToLatin1) {
    expectItems({
        {"\xC3\xA9t\xC3\xA9", {"\xC3\xA9t\xC3\xA9"}},
        {"\xE2\x82\xACuro 5", {"\xE2\x82\xACuro", "5"}},
        {"\xF0\x9F\x98\x80!", {"\xF0\x9F\x98\x80", "!"}},
        {"a\xC2\x85"
         "b",
         {"a", "\xC2\x85", "b"}},
        {"\xE9t\xE9", {"\xE9t\xE9"}},
        {"\x80x", {"\x80", "x"}},
        {"\xE2\x82x", {"\xE2", "\x82", "x"}},
        {"\xED\xA0\x80", {"\xED\xA0", "\x80"}},
        {"\xC0\xAF", {"\xC0\xAF"}},
    });
}
