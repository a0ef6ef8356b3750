// Loading the book file and probing it with the moves of the game.
#include "driver/Book.h"

#include <chrono>
#include <fstream>

namespace {
bool beginsWith(const std::string& line, const std::string& key) {
    return line.size() >= key.size() && line.compare(0, key.size(), key) == 0;
}
}  // namespace

void Book::load() {
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    r.seed(static_cast<std::uint64_t>(millis.count()));
    variants.clear();
    useBook = true;
    initialised = true;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    // A line ends with LF, CR or CR LF; a last line without an end still counts.
    std::string line;
    bool pending = false;
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        if (c == '\n' || c == '\r') {
            if (static_cast<int>(variants.size()) == MAX_VARIANTS) return;
            variants.push_back(line);
            line.clear();
            pending = false;
            if (c == '\r' && in.peek() == '\n') in.get();
        } else {
            line += static_cast<char>(c);
            pending = true;
        }
    }
    if (pending && static_cast<int>(variants.size()) < MAX_VARIANTS) variants.push_back(line);
}

void Book::open(const std::filesystem::path& file) {
    path = file;
    initialised = false;
}

std::string Book::getBestMove(const std::string& openingMoves) {
    if (!initialised) load();
    const std::size_t k = openingMoves.size();
    if (k == 0) useBook = true;
    if (!useBook) return "";
    if (k > static_cast<std::size_t>(MAX_VARIANTS_LENGTH)) {
        useBook = false;
        return "";
    }
    std::size_t i = 0;
    while (i < variants.size() &&
           !(beginsWith(variants[i], openingMoves) && variants[i].size() != k)) {
        ++i;
    }
    if (i == variants.size()) {
        useBook = false;
        return "";
    }
    std::size_t j = i;
    while (j < variants.size() && beginsWith(variants[j], openingMoves)) ++j;
    if (j - i < static_cast<std::size_t>(N_TIMES_PLAYED)) {
        useBook = false;
        return "";
    }
    std::uniform_int_distribution<std::size_t> pick(0, j - i - 1);
    const std::string& line = variants[i + pick(r)];
    // A line too short to hold a whole move after the key gives no move.
    if (line.size() < k + 4) return "";
    return line.substr(k, 4);
}
