// The Engine's frame: construction and defaults, the command loop with its handshake and
// banner, reading and logging command lines, the command table and the output convention.
#include "driver/Engine.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "driver/Book.h"
#include "driver/Tokenizer.h"
#include "search/Output.h"
#include "search/Search.h"

namespace {
// An item read as a decimal integer; anything else (a word, a single character) is none.
std::optional<int> integer(const std::string& item) {
    int value = 0;
    const char* end = item.data() + item.size();
    const auto [last, error] = std::from_chars(item.data(), end, value);
    if (item.empty() || error != std::errc() || last != end) return std::nullopt;
    return value;
}

std::string joined(const Engine::Items& command, int numberOfItems) {
    std::string line;
    for (int i = 0; i < numberOfItems; ++i) {
        if (i > 0) line += ' ';
        line += command[i];
    }
    return line;
}

// Tried again and again rather than a timed lock, whose wait ThreadSanitizer cannot follow here.
bool lockWithin(std::mutex& lock, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!lock.try_lock()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The platform setting "number_of_processors"; a value that is no integer counts as unset.
int processorsSetting(const std::optional<std::string>& value) {
    return value ? integer(*value).value_or(1) : 1;
}
}  // namespace

// Rows are tried in this order on the first item and the item count; the first that holds wins.
const std::array<Engine::CommandRow, 19> Engine::commandTable = {{
    {"quit", ANY_ITEMS, [](Engine&, const Items&) { return Outcome::QUIT; }},
    {"black", 1, &Engine::withoutArguments<&Engine::blackCmd>},
    {"display", 1, &Engine::withoutArguments<&Engine::displayCmd>},
    {"force", 1, &Engine::withoutArguments<&Engine::forceCmd>},
    {"go", 1, &Engine::withoutArguments<&Engine::goCmd>},
    {"level", 4,
     [](Engine& engine, const Items& c) {
         const auto moves = integer(c[1]), minutes = integer(c[2]), increment = integer(c[3]);
         if (!moves || !minutes || !increment) return Outcome::REFUSED;
         engine.levelCmd(*moves, *minutes, *increment);
         return Outcome::DONE;
     }},
    {"new", 1, &Engine::withoutArguments<&Engine::newCmd>},
    {"nopost", 1, &Engine::withoutArguments<&Engine::nopostCmd>},
    {"operator", 2,
     [](Engine& engine, const Items& c) {
         const auto seconds = integer(c[1]);
         if (!seconds) return Outcome::REFUSED;
         engine.operatorCmd(*seconds);
         return Outcome::DONE;
     }},
    {"ponder", 2,
     [](Engine& engine, const Items& c) {
         engine.ponderCmd(c[1]);
         return Outcome::DONE;
     }},
    {"post", 1, &Engine::withoutArguments<&Engine::postCmd>},
    {"savegame", 3,
     [](Engine& engine, const Items& c) {
         const auto round = integer(c[1]);
         if (!round) return Outcome::REFUSED;
         engine.savegameCmd(*round, c[2]);
         return Outcome::DONE;
     }},
    // The half-move clock (the second last item) is not used.
    {"setboard", 7,
     [](Engine& engine, const Items& c) {
         const auto moveNumber = integer(c[6]);
         if (!moveNumber) return Outcome::REFUSED;
         engine.setboardCmd(c[1], c[2], c[3], c[4], *moveNumber);
         return Outcome::DONE;
     }},
    // A board string that begins with a digit arrives as a number and a word: joined back.
    {"setboard", 8,
     [](Engine& engine, const Items& c) {
         const auto moveNumber = integer(c[7]);
         if (!moveNumber) return Outcome::REFUSED;
         engine.setboardCmd(c[1] + c[2], c[3], c[4], c[5], *moveNumber);
         return Outcome::DONE;
     }},
    {"time", 2,
     [](Engine& engine, const Items& c) {
         const auto centiseconds = integer(c[1]);
         if (!centiseconds) return Outcome::REFUSED;
         engine.timeCmd(*centiseconds);
         return Outcome::DONE;
     }},
    {"time", 3,
     [](Engine& engine, const Items& c) {
         const auto minutes = integer(c[1]), seconds = integer(c[2]);
         if (!minutes || !seconds) return Outcome::REFUSED;
         engine.timeCmd(*minutes, *seconds);
         return Outcome::DONE;
     }},
    {"threads", 2,
     [](Engine& engine, const Items& c) {
         const auto mode = integer(c[1]);
         if (!mode) return Outcome::REFUSED;
         engine.threadsCmd(*mode);
         return Outcome::DONE;
     }},
    {"white", 1, &Engine::withoutArguments<&Engine::whiteCmd>},
    {MOVE_TEXT, 1,
     [](Engine& engine, const Items& c) {
         engine.moveCmd(c[0]);
         return Outcome::DONE;
     }},
}};

Engine::Engine(std::istream& in, std::ostream& out, Environment environment)
    : environment(std::move(environment)), in(in) {
    const std::filesystem::path logPath = this->environment.directory / LOG_FILE;
    log.open(logPath, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!log.is_open()) {
        const std::string reason = std::generic_category().message(errno);
        throw std::runtime_error("cannot create the log file " + logPath.string() + ": " + reason);
    }
    Output::setStream(&out);
    Book::open(this->environment.directory / Book::FILE_NAME);
    // With the mode still 0, "ponder off" stops no thread and "threads 1" prints nothing.
    numberOfThreads = 0;
    ponderCmd("off");
    postCmd();
    levelCmd(0, 5, 0);
    operatorCmd(0);
    numberOfProcessors = processorsSetting(this->environment.numberOfProcessors);
    threadsCmd(1);
}

Engine::~Engine() { Output::setStream(nullptr); }

void Engine::start() {
    Tokenizer st(in);
    Items command;
    int numberOfItems = getCommand(st, command);
    if (numberOfItems == 1 && command[0] == "xboard") {
        enterProtocolMode();
        numberOfItems = getCommand(st, command);
    } else if (numberOfItems > 0 || !st.ended()) {
        writeOutput(BANNER);
    }
    // The end of the input ends the loop as "quit" does.
    while (numberOfItems > 0 || !st.ended()) {
        if (dispatch(command, numberOfItems) == Outcome::QUIT) break;
        numberOfItems = getCommand(st, command);
    }
    stopThinking();
    closeLog();
}

bool Engine::isMove(std::string_view text) {
    const auto file = [](char c) { return c >= 'a' && c <= 'h'; };
    const auto rank = [](char c) { return c >= '1' && c <= '8'; };
    if (text.size() != 4 && text.size() != 5) return false;
    if (!file(text[0]) || !rank(text[1]) || !file(text[2]) || !rank(text[3])) return false;
    return text.size() == 4 || text[4] == 'q' || text[4] == 'r' || text[4] == 'b' || text[4] == 'n';
}

// Items past MAX_ITEMS are read and dropped, so the rest of a long line never becomes a
// command. An end of input with nothing read since the last line end is no line and not logged.
int Engine::getCommand(Tokenizer& st, Items& command) {
    int numberOfItems = 0;
    std::string dropped;
    for (;;) {
        std::string& slot = numberOfItems < MAX_ITEMS ? command[numberOfItems] : dropped;
        if (st.next(slot) != Tokenizer::Token::ITEM) break;
        if (numberOfItems < MAX_ITEMS) ++numberOfItems;
    }
    if (numberOfItems == 0 && st.ended()) return 0;
    writeLog({"Input:\n", joined(command, numberOfItems), "\n"});
    return numberOfItems;
}

Engine::Outcome Engine::dispatch(const Items& command, int numberOfItems) {
    if (numberOfItems == 0) return Outcome::DONE;
    for (const CommandRow& row : commandTable) {
        const bool named = row.word == MOVE_TEXT ? isMove(command[0]) : command[0] == row.word;
        if (!named || (row.items != ANY_ITEMS && row.items != numberOfItems)) continue;
        const Outcome outcome =
            row.handler != nullptr ? row.handler(*this, command) : Outcome::REFUSED;
        if (outcome != Outcome::REFUSED) return outcome;
        break;
    }
    badCommand(command, numberOfItems);
    return Outcome::DONE;
}

void Engine::badCommand(const Items& command, int numberOfItems) {
    if (!xboard) writeOutput("Bad command: " + joined(command, numberOfItems) + "\n");
}

void Engine::enterProtocolMode() {
    xboard = true;
    if (environment.protocolMode) environment.protocolMode();
    writeOutput("feature setboard=1\n");
}

// Logged first, and the termination ends the output before it closes the log, so that whatever
// a front end has seen is in the log, and nothing is printed that the closed log lacks.
void Engine::writeOutput(std::string_view text) {
    writeLog({"Output:\n", text});
    Output::write(text);
}

void Engine::writeLog(std::initializer_list<std::string_view> parts) {
    const std::lock_guard<std::mutex> guard(recordLock);
    if (!log.is_open()) return;
    for (const std::string_view part : parts) {
        log.write(part.data(), static_cast<std::streamsize>(part.size()));
    }
}

void Engine::closeLog() {
    const std::lock_guard<std::mutex> guard(recordLock);
    if (log.is_open()) log.close();
}

void Engine::terminate() {
    Search::stopAll();
    Output::close();
    ended.store(true);
    if (lockWithin(gameFileLock, GAME_FILE_WAIT)) gameFileLock.unlock();
    closeLog();
}
