// Fuzz target: arbitrary bytes as the engine's standard input, one whole session per input,
// run by the real Engine in a private temporary working directory, which holds its log, the
// saved games and an opening book. Lines of the input that begin "#book " are comments to the
// engine and also the lines of the book file, so the book's contents are fuzzed as well. Every
// turn's allotment is capped, so whatever clock an input sets, a turn searches depth 1 to its
// end and then at most a few milliseconds more.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include "driver/Book.h"
#include "driver/Engine.h"
#include "search/Search.h"

namespace {
constexpr std::string_view BOOK_PREFIX = "#book ";
// Two milliseconds leave a three-quarter share of 1 ms, so the modes that test the time before
// every probe still probe at depth 1 when the turn is quick, and a deeper depth is stopped soon.
constexpr int MAX_MOVE_TIME = 2;

// The working directory of every session; the fuzzer's own files stay where it was started.
std::filesystem::path folder;

// Output is only a way to crash: it is counted by nobody and kept nowhere.
class Discard final : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void writeBook(std::string_view input) {
    std::ofstream book(folder / Book::FILE_NAME,
                       std::ios::out | std::ios::trunc | std::ios::binary);
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        if (line.substr(0, BOOK_PREFIX.size()) == BOOK_PREFIX) {
            book << line.substr(BOOK_PREFIX.size()) << '\n';
        }
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + 1);
    }
}

// Files the session left (log, game files, book) go, so the folder stays small over millions of
// runs and no input sees the files of the one before.
void emptyWorkingDirectory() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string name = (std::filesystem::temp_directory_path() / "tavrin-fuzz-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) {
        std::cerr << "tavrin_fuzz: cannot make a working directory " << name << std::endl;
        std::abort();
    }
    folder = name;
    // Every worker of a forking run makes its own folder; none stays behind.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    writeBook(text);
    std::istringstream in(text);
    Discard sink;
    std::ostream out(&sink);
    {
        Engine engine(in, out, {.directory = folder, .maxMoveTime = MAX_MOVE_TIME});
        engine.start();
        // As the program does after its command loop: pondering searches end at their next poll.
        Search::stopAll();
        Search::waitForAll();
    }
    emptyWorkingDirectory();
    return 0;
}
