// The real program as the thinking-turn tests drive it: the game followed with the board's own
// generator to judge the engine's moves, reading up to a line of a kind, the shapes of report
// lines, and the handshake, command and quit steps of a session.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/Legal.h"
#include "board/Position.h"
#include "tests/support/Boards.h"
#include "tests/support/Process.h"

namespace play {

// Generous, for sanitizer builds on a busy machine.
inline constexpr std::chrono::seconds ANSWER{30};

inline const std::string START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
inline const std::string CLOCK_HINT =
    "If there is a difference use the time command to correct the remaining time.";

inline bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The game as the test follows it, to judge the engine's moves with the board's generator.
class Game final {
public:
    explicit Game(const std::string& setup = START) {
        const SetupText parsed = boards::parse(setup);
        board = parsed.position;
        whiteToMove = parsed.whiteToMove;
    }

    // The legal moves of the side to move as move texts (promotions without their letter).
    std::vector<std::string> legalMoves() const {
        std::vector<std::string> texts;
        for (std::int16_t move : legalCodes()) {
            texts.push_back(Position::moveToString(move, whiteToMove));
        }
        return texts;
    }
    bool isLegal(const std::string& text) const {
        const std::vector<std::string> moves = legalMoves();
        return std::find(moves.begin(), moves.end(), text) != moves.end();
    }
    void play(const std::string& text) {
        Position view = board;
        if (!whiteToMove) view.invertPosition();
        for (std::int16_t move : legalCodes()) {
            if (Position::moveToString(move, whiteToMove) != text) continue;
            view.makeMove(move, Position::WHITE_QUEEN);
            if (!whiteToMove) view.invertPosition();
            board = view;
            whiteToMove = !whiteToMove;
            return;
        }
        ADD_FAILURE() << "not a legal move here: " << text;
    }

private:
    std::vector<std::int16_t> legalCodes() const {
        Position view = board;
        if (!whiteToMove) view.invertPosition();
        std::array<std::int16_t, Position::MAX_GENERATED> moves{};
        const int n = legal::legalMoves(view, moves.data());
        return {moves.begin(), moves.begin() + n};
    }

    Position board;
    bool whiteToMove = true;
};

// The lines read up to the first one that matches, and that one.
struct Reading {
    std::vector<std::string> before;
    std::string line;
};

inline std::optional<Reading> readUntil(Process& tavrin,
                                        const std::function<bool(const std::string&)>& match) {
    Reading reading;
    const auto deadline = std::chrono::steady_clock::now() + ANSWER;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto line = tavrin.readLine(ANSWER);
        if (!line) return std::nullopt;
        if (match(*line)) {
            reading.line = *line;
            return reading;
        }
        reading.before.push_back(*line);
    }
    return std::nullopt;
}

inline bool isMoveLine(const std::string& line) { return startsWith(line, "move "); }

// The engine's reply: the move text of the next move line; the lines before it are kept.
inline std::string replyOf(Process& tavrin, std::vector<std::string>* before = nullptr) {
    const auto reading = readUntil(tavrin, isMoveLine);
    if (!reading) {
        ADD_FAILURE() << "no move line; error output: " << tavrin.errorText();
        return "";
    }
    if (before != nullptr) *before = reading->before;
    return reading->line.substr(5);
}

// Whether `text` has the shape of `pattern`: literal text with the placeholders {n} (an
// integer, perhaps negative), {w} (a word without blanks) and {*} (anything to the end).
inline bool fits(std::string_view text, std::string_view pattern) {
    while (!pattern.empty()) {
        if (pattern.starts_with("{*}")) return true;
        if (pattern.starts_with("{n}") || pattern.starts_with("{w}")) {
            std::size_t end = pattern[1] == 'n' && text.starts_with('-') ? 1 : 0;
            const std::size_t begin = end;
            while (end < text.size() &&
                   (pattern[1] == 'n' ? std::isdigit(static_cast<unsigned char>(text[end])) != 0
                                      : text[end] != ' ')) {
                ++end;
            }
            if (end == begin) return false;
            text.remove_prefix(end);
            pattern.remove_prefix(3);
            continue;
        }
        if (!text.starts_with(pattern[0])) return false;
        text.remove_prefix(1);
        pattern.remove_prefix(1);
    }
    return text.empty();
}

inline const std::string PROTOCOL_REPORT = "{n} {n} {n} {n} T:{w} ({n}, {n}){*}";
inline const std::string CONSOLE_REPORT =
    "Thread: {w} ({n}, {n}), depth: {n}, eval: {n}, time: {n}ms, nodes: {n}, pv:{*}";

inline void handshake(Process& tavrin) {
    ASSERT_TRUE(tavrin.writeLine("xboard"));
    ASSERT_EQ(tavrin.readLine(ANSWER), "feature setboard=1");
}

// Writes each line; a program that no longer reads fails the test.
inline void send(Process& tavrin, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) ASSERT_TRUE(tavrin.writeLine(line)) << line;
}

inline void quit(Process& tavrin) {
    ASSERT_TRUE(tavrin.writeLine("quit"));
    EXPECT_EQ(tavrin.waitForExit(ANSWER), 0) << tavrin.errorText();
}

}  // namespace play
