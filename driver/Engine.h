// The driver: the one Engine of the program with the game, clock and output state, the log
// "Tavrin.log", and the command loop that reads command lines, logs them and dispatches each to
// one handler through the command table. Input, output and the environment (working folder,
// protocol-mode hook, allotment cap) are injected, so whole transcripts run in-process as well
// as through the real program.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "board/Position.h"

class Search;
class Tokenizer;

class Engine final {
public:
    static constexpr int MAX_ITEMS = 100;  // items kept of one command line
    static constexpr std::string_view LOG_FILE = "Tavrin.log";
    static constexpr std::string_view BANNER =
        "Tavrin ver. 1.0, chess engine for xboard front ends and the console; "
        "\"quit\" ends it.\n";

    using Items = std::array<std::string, MAX_ITEMS>;

    // What the world around the engine decides, given at construction: the entry point gives
    // the program's, the tests and the fuzz target give their own.
    struct Environment {
        std::filesystem::path directory{};     // where the log, the book and the game files are
        std::function<void()> protocolMode{};  // runs when the handshake is read; none: nothing
        int maxMoveTime = std::numeric_limits<int>::max();  // ms, cap on a turn's allotment
        std::optional<std::string> numberOfProcessors{};    // the platform setting, if set
    };

    // Creates "Tavrin.log" anew in the environment's directory and sends all output to `out`;
    // throws std::runtime_error when the log cannot be created.
    Engine(std::istream& in, std::ostream& out, Environment environment);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Runs the command loop until "quit" or the end of the input.
    void start();

    // A move text by its shape: from-square and to-square, and an optional promotion letter.
    static bool isMove(std::string_view text);

    // Asks the searches that may be pondering to stop; waits for none of them.
    void stopThinking();

    // Ends the session from another thread, as the termination signal does: asks every search
    // to stop, ends the output and closes the log with each record written so far whole on
    // disk, once a game file being written is complete or GAME_FILE_WAIT has passed. Nothing is
    // printed, logged or saved after it, and a later "quit" closes nothing again.
    void terminate();
    // How long the termination waits for a game file being written: a named pipe without a
    // reader, or a stalled file system, may never let the write end.
    static constexpr std::chrono::milliseconds GAME_FILE_WAIT{500};

private:
    friend class EngineInspector;  // tests read the game and clock state

    // What a row's handler made of its line: a refused line is one the table does not list.
    enum class Outcome { DONE, REFUSED, QUIT };
    using Handler = Outcome (*)(Engine& engine, const Items& command);
    struct CommandRow {
        std::string_view word;  // MOVE_TEXT: any item that isMove accepts
        int items;              // ANY_ITEMS: any number
        Handler handler;        // nullptr: not available yet, treated as an unlisted line
    };
    static constexpr std::string_view MOVE_TEXT = "";
    static constexpr int ANY_ITEMS = -1;
    static const std::array<CommandRow, 19> commandTable;

    // The row handler of a command without arguments.
    template <void (Engine::*command)()>
    static Outcome withoutArguments(Engine& engine, const Items&) {
        (engine.*command)();
        return Outcome::DONE;
    }

    int getCommand(Tokenizer& st, Items& command);
    Outcome dispatch(const Items& command, int numberOfItems);
    void badCommand(const Items& command, int numberOfItems);
    void enterProtocolMode();
    void writeOutput(std::string_view text);
    // One record, its parts written one after the other under the record lock.
    void writeLog(std::initializer_list<std::string_view> parts);
    void closeLog();

    // Handlers (EngineCommands.cpp).
    void blackCmd();
    void whiteCmd();
    void forceCmd();
    void levelCmd(int moves, int minutes, int increment);
    void timeCmd(int centiseconds);
    void timeCmd(int minutes, int seconds);
    void operatorCmd(int seconds);
    void postCmd();
    void nopostCmd();
    void newCmd();
    void goCmd();
    void ponderCmd(const std::string& onOrOff);
    void threadsCmd(int mode);
    void displayCmd();
    void moveCmd(const std::string& stringMove);

    // Set-up and saved game (EngineSetup.cpp).
    void setboardCmd(const std::string& position, const std::string& sideToMove,
                     const std::string& castles, const std::string& pawnToCapture,
                     int moveNumber);
    void savegameCmd(int round, const std::string& result);

    // The thinking turn and its search modes (EnginePlay.cpp, EngineModes.cpp).
    struct Turn {
        std::int64_t startTime = 0;  // wall clock in ms; also the searches' time origin
        int moveTime = 0;            // ms allotted to the turn
        int e = 0;                   // the engine's score: the centre of the next windows
        int bestMove = 0;            // a move code, a PV marker, or 0 for none yet
        int maxDepth = 1;            // depth of the current iteration
        // Stand-ins for a bestMove that is not legal: the latest legal move that was accepted,
        // and the latest legal move of any finished search; 0 for none.
        int acceptedLegalMove = 0;
        int finishedLegalMove = 0;
    };
    class Deepening;  // the probes of the search modes
    void play();
    bool bookMove(Turn& turn);
    void deepen(Turn& turn);
    void settleMove(Turn& turn);
    int standInSearch(const Turn& turn);
    void endTurn(const Turn& turn);
    void chargeClock(const Turn& turn);
    void startPondering(const Turn& turn);
    void recordMove(const Turn& turn);
    void writeClock();

    bool xboard = false;
    bool computerWhite = false;
    bool moveOfWhite = true;
    bool ponder = false;
    Position p;
    bool wasGo = false;
    bool post = true;
    int levelMoves = 0;
    int levelTime = 300;  // seconds
    int levelIncrement = 0;
    int numberOfMoves = 0;
    int moveNumber = 0;
    int timeLeft = 300;    // seconds
    int operatorTime = 0;  // seconds
    int numberOfProcessors = 1;
    int numberOfThreads = 1;
    std::shared_ptr<Search> s1;
    std::shared_ptr<Search> s2;
    std::string gamePGN;
    std::string openingMoves;
    std::ofstream log;
    // A log record is written whole under it by the main thread; the termination closes the log
    // under it.
    std::mutex recordLock;
    // A game file is written whole under it, and none is begun once `ended` is set; a lock of
    // its own, so that a write that never ends keeps the termination from nothing but the file.
    std::mutex gameFileLock;
    std::atomic<bool> ended{false};
    const Environment environment;

    std::istream& in;
};
