// The process entry point: a log that cannot be created ends the program before any input is
// read, with the reason on standard error and a failure status; after the command loop every
// search thread still running is asked to stop and waited for. The termination signal ends the
// program as "quit" does, from a thread of its own, and within TERMINATION_BOUND.
#include "driver/Tavrin.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(__unix__)
#include <pthread.h>
#include <signal.h>
#endif

#include "driver/Engine.h"
#include "search/Search.h"

namespace {
// From the signal to the end of the process, whatever a write to a stalled file system or pipe
// holds up; the game file's own wait is shorter, so that the log is still closed after it.
constexpr auto TERMINATION_BOUND = std::chrono::milliseconds(900);
static_assert(Engine::GAME_FILE_WAIT < TERMINATION_BOUND);

// The engine that the termination signal ends, while there is one.
std::mutex engineLock;
Engine* running = nullptr;

void setRunning(Engine* engine) {
    const std::lock_guard<std::mutex> guard(engineLock);
    running = engine;
}

// Ends the process once the bound has passed, from a thread of its own; without one the
// termination is not bounded, but still happens.
void endWithin(std::chrono::milliseconds bound) {
    try {
        std::thread([bound] {
            std::this_thread::sleep_for(bound);
            std::_Exit(0);
        }).detach();
    } catch (const std::system_error&) {
    }
}

#if defined(__unix__)
// The signal is blocked in every thread, this one first, before any other exists, and taken by
// one watcher that can end the process while the main thread waits for input or for a search.
// Without a watcher the signal keeps its default action.
void watchTermination() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    // An ignored signal would be discarded at once instead of waiting for the watcher.
    std::signal(SIGTERM, SIG_DFL);
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
    try {
        std::thread([set] {
            int received = 0;
            sigwait(&set, &received);
            endWithin(TERMINATION_BOUND);
            {
                const std::lock_guard<std::mutex> guard(engineLock);
                if (running != nullptr) running->terminate();
            }
            // The main thread may be blocked reading standard input: no unwinding, no exit
            // handlers, only the end; the log is already closed.
            std::_Exit(0);
        }).detach();
    } catch (const std::system_error&) {
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
}
#else
void watchTermination() {}
#endif

// The working directory as it is, no cap on the allotment, and the platform setting.
Engine::Environment programEnvironment() {
    Engine::Environment environment;
    // A front end interrupts its engine before every opponent move unless told otherwise; the
    // default action of that signal would end the program in the middle of a game.
    environment.protocolMode = [] { std::signal(SIGINT, SIG_IGN); };
    if (const char* value = std::getenv("number_of_processors")) {
        environment.numberOfProcessors = value;
    }
    return environment;
}

std::unique_ptr<Engine> createEngine() {
    try {
        return std::make_unique<Engine>(std::cin, std::cout, programEnvironment());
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
    watchTermination();
    const std::unique_ptr<Engine> engine = createEngine();
    if (!engine) return 1;
    setRunning(engine.get());
    engine->start();
    // Pondering searches, and one a search mode left running, end at their next poll.
    Search::stopAll();
    Search::waitForAll();
    setRunning(nullptr);
    return 0;
}

int main() { return Tavrin::main(); }
