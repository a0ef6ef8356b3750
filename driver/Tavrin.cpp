// The process entry point: a log that cannot be created ends the program before any input is
// read, with the reason on standard error and a failure status; after the command loop every
// search thread still running is asked to stop and waited for.
#include "driver/Tavrin.h"

#include <csignal>
#include <exception>
#include <iostream>
#include <memory>

#include "driver/Engine.h"
#include "search/Search.h"

namespace {
std::unique_ptr<Engine> createEngine() {
    try {
        return std::make_unique<Engine>(std::cin, std::cout, std::filesystem::path());
    } catch (const std::exception& failure) {
        std::cerr << "Tavrin: " << failure.what() << std::endl;
        return nullptr;
    }
}
}  // namespace

int Tavrin::main() {
#ifdef SIGPIPE
    // A front end that closed its end of standard output must not end the program before the
    // log is closed; the failed writes are ignored instead.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    const std::unique_ptr<Engine> engine = createEngine();
    if (!engine) return 1;
    engine->start();
    // Pondering searches, and one a search mode left running, end at their next poll.
    Search::stopAll();
    Search::waitForAll();
    return 0;
}

int main() { return Tavrin::main(); }
