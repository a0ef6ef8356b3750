// The command tokenizer: splits the characters of the command input into the items of command
// lines (words, numbers as integer texts, quote marks, single ordinary characters) and line ends.
// Input is decoded as UTF-8; a byte that does not begin a well-formed sequence is read as its
// Latin-1 character, so every input decodes and each item keeps the bytes it was typed with.
#pragma once

#include <array>
#include <istream>
#include <string>

class Tokenizer final {
public:
    enum class Token { ITEM, LINE_END, END };

    explicit Tokenizer(std::istream& in) : in(in) {}

    // Reads the next token; for ITEM its text is left in `item`. Once END has been returned,
    // every later call returns END at once.
    Token next(std::string& item);

    // True once END has been returned.
    bool ended() const { return endReturned; }

private:
    // One decoded character: its code point (or Latin-1 value) and the bytes it came from.
    struct Char {
        int code = -1;  // -1: end of input
        std::array<char, 4> bytes{};
        int length = 0;
    };

    Char peek();
    Char take();
    Char decode();
    int readByte();
    void unreadByte(int byte);

    void readWord(std::string& item);
    void readNumber(std::string& item, int first, bool negative);
    void skipQuoted(int quote);
    void skipComment();

    std::istream& in;
    bool inputEnded = false;  // the stream is never read again after its end
    bool endReturned = false;
    bool skipLineFeed = false;  // a carriage return was the last line end: drop a line feed
    std::array<int, 4> pushed{};
    int pushedBytes = 0;
    Char peeked;
    bool hasPeek = false;
};
