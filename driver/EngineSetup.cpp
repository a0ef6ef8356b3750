// Setting up a position from a board string, and writing the game record as a PGN file. A
// set-up line is read and checked whole before any game state changes, so a refused one leaves
// the game as it was; rights that the board cannot honour are dropped rather than trusted.
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "board/SetupText.h"
#include "driver/Engine.h"
#include "driver/TimeControl.h"
#include "search/Search.h"

namespace {
std::string resultText(const std::string& result) {
    if (result == "whitewon") return "1-0";
    if (result == "draw") return "1/2-1/2";
    if (result == "blackwon") return "0-1";
    return "*";
}

// Creates or empties the file and writes `text`; none when that succeeded, else what went wrong
// (the reason when the file could not be opened).
std::optional<std::string> writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file.is_open()) return ": " + std::generic_category().message(errno);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    if (!file) return "";
    return std::nullopt;
}

// Today's local date as yyyy.MM.dd.
std::string today() {
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    char text[16] = "";
    if (local != nullptr) std::strftime(text, sizeof text, "%Y.%m.%d", local);
    return text;
}
}  // namespace

void Engine::setboardCmd(const std::string& position, const std::string& sideToMove,
                         const std::string& castles, const std::string& pawnToCapture, int number) {
    SetupText setup = SetupText::read(position, sideToMove, castles, pawnToCapture);
    setup.validate();
    if (!setup.problem.empty()) {
        writeOutput(xboard ? "tellusererror Illegal position\n"
                           : "Illegal position: " + setup.problem + "\n");
        return;
    }
    setup.dropWhatTheBoardCannotHonour();
    p = setup.position;
    // The moves of the current time-control period already played, in 64 bits for the extremes.
    const std::int64_t played = std::int64_t{number} - 1;
    const std::int64_t inPeriod = levelMoves != 0 ? played % levelMoves : played;
    numberOfMoves = timecontrol::saturated(inPeriod);
    moveNumber = number;
    openingMoves = '?';  // no book line begins with it
    if (sideToMove == "w") {
        whiteCmd();
    } else {
        blackCmd();
    }
    Search::resetNumberOfElements();
    wasGo = false;
    if (!xboard) displayCmd();
}

// A file that cannot be written costs the game nothing: one line on standard error says so.
// The file is written whole under the game-file lock, so the termination signal leaves it as it
// was or complete unless the write outlasts the termination's wait, and none is begun once the
// session has ended.
void Engine::savegameCmd(int round, const std::string& result) {
    const std::string text = resultText(result);
    const std::string name = "game" + std::to_string(round) + ".pgn";
    std::ostringstream pgn;
    pgn << "[Event \"Computer chess game\"]\n"
        << "[Site \"?\"]\n"
        << "[Date \"" << today() << "\"]\n"
        << "[Round \"" << round << "\"]\n"
        << "[White \"" << (computerWhite ? "Tavrin" : "Opponent") << "\"]\n"
        << "[Black \"" << (computerWhite ? "Opponent" : "Tavrin") << "\"]\n"
        << "[Result \"" << text << "\"]\n"
        << gamePGN << (gamePGN.empty() ? "" : " ") << text << '\n';
    std::optional<std::string> problem;
    {
        const std::lock_guard<std::mutex> guard(gameFileLock);
        if (ended.load()) return;
        problem = writeFile(environment.directory / name, pgn.str());
    }
    // Outside the lock: a stalled standard error must not hold up the termination.
    if (problem) {
        std::cerr << "Tavrin: cannot write the game file " << name << *problem << std::endl;
    }
}
