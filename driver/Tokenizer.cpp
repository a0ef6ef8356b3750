// Character classes, UTF-8 decoding and the token rules of the command input.
#include "driver/Tokenizer.h"

#include <cstdint>
#include <limits>

namespace {
constexpr int LINE_FEED = '\n';
constexpr int CARRIAGE_RETURN = '\r';

bool isLineEnd(int c) { return c == LINE_FEED || c == CARRIAGE_RETURN; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isNumberChar(int c) { return isDigit(c) || c == '.' || c == '-'; }
bool isWordChar(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '/' || c >= 160;
}
bool isQuote(int c) { return c == '\'' || c == '"'; }

// Bytes that follow a UTF-8 lead byte, and the range its first follower must lie in (the narrow
// ranges exclude overlong forms, surrogates and code points above U+10FFFF).
struct Lead {
    int followers;
    int low;
    int high;
};

Lead leadOf(int b) {
    if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
    if (b == 0xE0) return {2, 0xA0, 0xBF};
    if (b == 0xED) return {2, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
    if (b == 0xF0) return {3, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
    if (b == 0xF4) return {3, 0x80, 0x8F};
    return {0, 0, 0};
}

// Decimal text of a magnitude with sign, limited to the 32-bit range.
std::string clampedText(std::int64_t magnitude, bool negative) {
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) {
        value = std::numeric_limits<std::int32_t>::max();
    }
    if (value < std::numeric_limits<std::int32_t>::min()) {
        value = std::numeric_limits<std::int32_t>::min();
    }
    return std::to_string(value);
}
}  // namespace

Tokenizer::Token Tokenizer::next(std::string& item) {
    for (;;) {
        const Char c = take();
        if (c.code < 0) {
            endReturned = true;
            return Token::END;
        }
        if (isLineEnd(c.code)) {
            // The line feed of CR LF is dropped when it arrives: waiting for it here would
            // stall a sender that ends its lines with CR alone.
            skipLineFeed = c.code == CARRIAGE_RETURN;
            return Token::LINE_END;
        }
        if (c.code <= ' ') continue;
        if (c.code == '#') {
            skipComment();
            continue;
        }
        item.assign(c.bytes.data(), static_cast<std::size_t>(c.length));
        if (isWordChar(c.code)) {
            readWord(item);
        } else if (isDigit(c.code) || c.code == '.') {
            readNumber(item, c.code, false);
        } else if (c.code == '-') {
            const int after = peek().code;
            if (isDigit(after) || after == '.') readNumber(item, take().code, true);
        } else if (isQuote(c.code)) {
            skipQuoted(c.code);
        }
        return Token::ITEM;
    }
}

void Tokenizer::readWord(std::string& item) {
    for (Char c = peek(); isWordChar(c.code) || isNumberChar(c.code); c = peek()) {
        item.append(c.bytes.data(), static_cast<std::size_t>(c.length));
        take();
    }
}

// A number holds digits and at most one '.'; the digits after the '.' are dropped, which
// truncates toward zero. The magnitude saturates just past the 32-bit range.
void Tokenizer::readNumber(std::string& item, int first, bool negative) {
    constexpr std::int64_t SATURATED = std::int64_t{1} << 31;
    bool seenDot = first == '.';
    std::int64_t magnitude = seenDot ? 0 : first - '0';
    for (int c = peek().code; isDigit(c) || (c == '.' && !seenDot); c = peek().code) {
        if (c == '.') {
            seenDot = true;
        } else if (!seenDot && magnitude < SATURATED) {
            magnitude = magnitude * 10 + (c - '0');
        }
        take();
    }
    item = clampedText(magnitude < SATURATED ? magnitude : SATURATED, negative);
}

// Runs to the closing quote (consumed) or up to a line end or the input's end (not consumed).
void Tokenizer::skipQuoted(int quote) {
    for (;;) {
        const int c = peek().code;
        if (c < 0 || isLineEnd(c)) return;
        take();
        if (c == quote) return;
        if (c == '\\') {
            const int escaped = take().code;
            if (escaped < 0) return;
            skipLineFeed = escaped == CARRIAGE_RETURN;
        }
    }
}

void Tokenizer::skipComment() {
    for (int c = peek().code; c >= 0 && !isLineEnd(c); c = peek().code) take();
}

Tokenizer::Char Tokenizer::peek() {
    if (!hasPeek) {
        peeked = decode();
        hasPeek = true;
    }
    return peeked;
}

Tokenizer::Char Tokenizer::take() {
    if (hasPeek) {
        hasPeek = false;
        return peeked;
    }
    return decode();
}

Tokenizer::Char Tokenizer::decode() {
    Char c;
    const int lead = readByte();
    if (lead < 0) return c;
    c.code = lead;
    c.bytes[0] = static_cast<char>(lead);
    c.length = 1;
    const Lead form = leadOf(lead);
    std::array<int, 3> followers{};
    for (int i = 0; i < form.followers; ++i) {
        const int b = readByte();
        const bool fits = i == 0 ? b >= form.low && b <= form.high : b >= 0x80 && b <= 0xBF;
        if (!fits) {
            // Not well-formed: the lead stands alone as Latin-1, the rest is read again.
            if (b >= 0) unreadByte(b);
            while (i > 0) unreadByte(followers[--i]);
            return c;
        }
        followers[i] = b;
    }
    if (form.followers == 0) return c;
    c.code = lead & (0x3F >> form.followers);
    for (int i = 0; i < form.followers; ++i) {
        c.code = (c.code << 6) | (followers[i] & 0x3F);
        c.bytes[i + 1] = static_cast<char>(followers[i]);
    }
    c.length = form.followers + 1;
    return c;
}

int Tokenizer::readByte() {
    for (;;) {
        int b = -1;
        if (pushedBytes > 0) {
            b = pushed[--pushedBytes];
        } else if (!inputEnded) {
            b = in.get();
            if (b == std::char_traits<char>::eof()) {
                inputEnded = true;
                b = -1;
            }
        }
        if (skipLineFeed) {
            skipLineFeed = false;
            if (b == LINE_FEED) continue;
        }
        return b;
    }
}

void Tokenizer::unreadByte(int byte) { pushed[pushedBytes++] = byte; }
