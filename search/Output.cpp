// Standard output shared by the main thread and the search threads.
#include "search/Output.h"

#include <atomic>
#include <iostream>
#include <mutex>

namespace {
std::mutex outputLock;
std::ostream* target = &std::cout;
std::atomic<bool> closed{false};
}  // namespace

void Output::write(std::string_view text) {
    std::lock_guard<std::mutex> guard(outputLock);
    if (closed.load()) return;
    target->write(text.data(), static_cast<std::streamsize>(text.size()));
    target->flush();
}

void Output::setStream(std::ostream* stream) {
    std::lock_guard<std::mutex> guard(outputLock);
    target = stream != nullptr ? stream : &std::cout;
    closed.store(false);
}

void Output::close() { closed.store(true); }
