// The shared transposition table: replacement rule, lock-free whole-entry lookups (a seqlock per
// cache line of slots) and clearing by epochs. Memory comes from calloc, zeroed and untouched
// until used, so building the table costs nothing at start-up.
#include "search/Transposition.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

template <typename T>
std::atomic_ref<T> atom(T& value) {
    return std::atomic_ref<T>(value);
}

// Zeroed memory: calloc hands out fresh pages that the system zeroes on first touch, so a slot
// never used costs nothing.
void* allocateZeroed(std::size_t count, std::size_t size) {
    void* memory = std::calloc(count, size);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

// The first whole line in a block over-allocated by one line.
template <typename Line>
Line* firstLine(void* block) {
    auto address = reinterpret_cast<std::uintptr_t>(block);
    return reinterpret_cast<Line*>((address + sizeof(Line) - 1) / sizeof(Line) * sizeof(Line));
}

// The getters' view: what getIndex of this thread read last.
thread_local Transposition::Entry lastRead;

}  // namespace

static_assert(std::atomic_ref<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic_ref<std::uint16_t>::is_always_lock_free);

Transposition::Transposition(int size)
    : size(size),
      numberOfLines((size + LINE_SLOTS - 1) / LINE_SLOTS),
      chunks((numberOfLines + CHUNK_LINES - 1) / CHUNK_LINES),
      block(allocateZeroed(static_cast<std::size_t>(numberOfLines) + 1, sizeof(Line))),
      lines(firstLine<Line>(block)),
      chunkEpochs(static_cast<std::uint32_t*>(
          allocateZeroed(static_cast<std::size_t>(chunks), sizeof(std::uint32_t)))) {}

Transposition::~Transposition() {
    std::free(block);
    std::free(chunkEpochs);
}

std::uint64_t Transposition::packWord(int hashCode, int merit, std::int16_t move) {
    return (std::uint64_t{static_cast<std::uint32_t>(hashCode)} << 32) |
           (std::uint64_t{static_cast<std::uint16_t>(merit)} << 16) |
           std::uint64_t{static_cast<std::uint16_t>(move)};
}

std::uint16_t Transposition::packTag(int height, std::int8_t flag) {
    auto bits = static_cast<unsigned>(static_cast<std::uint8_t>(height)) |
                (static_cast<unsigned>(static_cast<std::uint8_t>(flag)) << 8);
    return static_cast<std::uint16_t>(~bits);
}

void Transposition::Store(int hashCode, int depth, int merit, std::int8_t flag, std::int16_t move) {
    std::lock_guard<std::mutex> guard(lock);
    const int s = slotOf(hashCode);
    const int chunk = s / LINE_SLOTS / CHUNK_LINES;
    if (atom(chunkEpochs[chunk]).load(std::memory_order_relaxed) != epoch) renewChunk(chunk);
    Line& line = lines[s / LINE_SLOTS];
    const int k = s % LINE_SLOTS;
    auto height = static_cast<std::int8_t>(depth);
    auto oldTag = static_cast<std::uint16_t>(~atom(line.tags[k]).load(std::memory_order_relaxed));
    auto oldHeight = static_cast<std::int8_t>(oldTag & 0xff);
    auto oldFlag = static_cast<std::int8_t>(oldTag >> 8);
    // Deeper wins; an equally deep entry gives way unless it is exact.
    if (height < oldHeight || (height == oldHeight && oldFlag == EXACT_VALUE)) return;

    std::uint32_t count = atom(line.sequence).load(std::memory_order_relaxed);
    atom(line.sequence).store(count + 1, std::memory_order_relaxed);
    atom(line.words[k]).store(packWord(hashCode, merit, move), std::memory_order_release);
    atom(line.tags[k]).store(packTag(height, flag), std::memory_order_release);
    atom(line.sequence).store(count + 2, std::memory_order_release);
}

Transposition::Entry Transposition::lookup(int hashCode) const {
    const int s = slotOf(hashCode);
    Line& line = lines[s / LINE_SLOTS];
    const int k = s % LINE_SLOTS;
    // A chunk of an older epoch has been emptied since. Read first: a chunk stamped with this
    // epoch has already been zeroed for it.
    const std::uint32_t current = atom(epoch).load(std::memory_order_relaxed);
    const int chunk = s / LINE_SLOTS / CHUNK_LINES;
    if (atom(chunkEpochs[chunk]).load(std::memory_order_acquire) != current) return {};
    // Release stores and acquire loads of the slot (no fences): a reader that sees any word of
    // a store also sees that store's odd count when it reads the count again.
    std::uint32_t before = atom(line.sequence).load(std::memory_order_acquire);
    std::uint64_t word = atom(line.words[k]).load(std::memory_order_acquire);
    auto tag = static_cast<std::uint16_t>(~atom(line.tags[k]).load(std::memory_order_acquire));
    std::uint32_t after = atom(line.sequence).load(std::memory_order_relaxed);
    // A store in progress or in between makes the read a miss rather than a mixture.
    if ((before & 1) != 0 || before != after) return {};

    Entry entry;
    entry.flag = static_cast<std::int8_t>(tag >> 8);
    if (entry.flag == NO_VALUE || static_cast<int>(word >> 32) != hashCode) return {};
    entry.index = s;
    entry.height = static_cast<std::int8_t>(tag & 0xff);
    entry.merit = static_cast<std::int16_t>((word >> 16) & 0xffff);
    entry.bestMove = static_cast<std::int16_t>(word & 0xffff);
    return entry;
}

void Transposition::clearLine(Line& line) {
    std::uint32_t count = atom(line.sequence).load(std::memory_order_relaxed);
    atom(line.sequence).store(count + 1, std::memory_order_relaxed);
    for (int k = 0; k < LINE_SLOTS; ++k) {
        atom(line.words[k]).store(0, std::memory_order_release);
        atom(line.tags[k]).store(0, std::memory_order_release);
    }
    atom(line.sequence).store(count + 2, std::memory_order_release);
}

void Transposition::renewChunk(int chunk) {
    const int end = std::min((chunk + 1) * CHUNK_LINES, numberOfLines);
    for (int l = chunk * CHUNK_LINES; l < end; ++l) clearLine(lines[l]);
    atom(chunkEpochs[chunk]).store(epoch, std::memory_order_release);
}

void Transposition::clear() {
    std::lock_guard<std::mutex> guard(lock);
    atom(epoch).store(epoch + 1, std::memory_order_relaxed);
}

int Transposition::getIndex(int hashCode) const {
    lastRead = lookup(hashCode);
    return lastRead.index;
}

int Transposition::getHeight(int) const { return lastRead.height; }
int Transposition::getMerit(int) const { return lastRead.merit; }
std::int8_t Transposition::getFlag(int) const { return lastRead.flag; }
std::int16_t Transposition::getBestMove(int) const { return lastRead.bestMove; }
