// The opening book: the lines of "TavrinBook.txt", read once at the first probe, each the
// moves of one game as 4-character texts without separators. A probe picks a random line that
// continues the moves played so far, so a continuation is chosen as often as the book played it.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

class Book final {
public:
    static constexpr int MAX_VARIANTS_LENGTH = 160;  // longest key still looked up
    static constexpr int N_TIMES_PLAYED = 3;         // fewest continuing lines for an answer
    static constexpr int MAX_VARIANTS = 100000;      // lines kept; later lines are not read
    static constexpr std::string_view FILE_NAME = "TavrinBook.txt";

    // A move text of 4 characters in real orientation, or "" for no book move.
    static std::string getBestMove(const std::string& openingMoves);

    // Names the file that the next probe reads, once; a book read before is dropped. The Engine
    // names the one in its working directory when it is created.
    static void open(const std::filesystem::path& file);

private:
    static void load();

    static inline std::filesystem::path path{FILE_NAME};
    static inline bool initialised = false;
    static inline std::vector<std::string> variants;
    static inline bool useBook = true;
    static inline std::mt19937_64 r;
};
