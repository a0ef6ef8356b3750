// The shared transposition table: replacement rule, lock-free whole-entry lookups (a seqlock per
// group of slots) and clearing. Memory comes from calloc, zeroed and untouched until used, so
// building the table costs nothing at start-up.
#include "search/Transposition.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

template <typename T>
std::atomic_ref<T> atom(T& value) {
    return std::atomic_ref<T>(value);
}

template <typename T>
T* allocateZeroed(std::size_t count) {
    void* memory = std::calloc(count, sizeof(T));
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<T*>(memory);
}

// The getters' view: what getIndex of this thread read last.
thread_local Transposition::Entry lastRead;

}  // namespace

static_assert(std::atomic_ref<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic_ref<std::uint16_t>::is_always_lock_free);

Transposition::Transposition(int size)
    : size(size),
      groups((size + GROUP_SLOTS - 1) / GROUP_SLOTS),
      chunks((groups + CHUNK_GROUPS - 1) / CHUNK_GROUPS),
      words(allocateZeroed<std::uint64_t>(size)),
      tags(allocateZeroed<std::uint16_t>(size)),
      sequences(allocateZeroed<std::uint32_t>(groups)),
      dirtyChunks(allocateZeroed<std::uint8_t>(chunks)) {}

Transposition::~Transposition() {
    std::free(words);
    std::free(tags);
    std::free(sequences);
    std::free(dirtyChunks);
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
    int s = slotOf(hashCode);
    auto height = static_cast<std::int8_t>(depth);
    auto oldTag = static_cast<std::uint16_t>(~atom(tags[s]).load(std::memory_order_relaxed));
    auto oldHeight = static_cast<std::int8_t>(oldTag & 0xff);
    auto oldFlag = static_cast<std::int8_t>(oldTag >> 8);
    // Deeper wins; an equally deep entry gives way unless it is exact.
    if (height < oldHeight || (height == oldHeight && oldFlag == EXACT_VALUE)) return;

    std::uint32_t& sequence = sequences[s / GROUP_SLOTS];
    std::uint32_t count = atom(sequence).load(std::memory_order_relaxed);
    atom(sequence).store(count + 1, std::memory_order_relaxed);
    atom(words[s]).store(packWord(hashCode, merit, move), std::memory_order_release);
    atom(tags[s]).store(packTag(height, flag), std::memory_order_release);
    atom(sequence).store(count + 2, std::memory_order_release);
    dirtyChunks[s / GROUP_SLOTS / CHUNK_GROUPS] = 1;
}

Transposition::Entry Transposition::lookup(int hashCode) const {
    int s = slotOf(hashCode);
    std::uint32_t& sequence = sequences[s / GROUP_SLOTS];
    // Release stores and acquire loads of the slot (no fences): a reader that sees any word of
    // a store also sees that store's odd count when it reads the count again.
    std::uint32_t before = atom(sequence).load(std::memory_order_acquire);
    std::uint64_t word = atom(words[s]).load(std::memory_order_acquire);
    auto tag = static_cast<std::uint16_t>(~atom(tags[s]).load(std::memory_order_acquire));
    std::uint32_t after = atom(sequence).load(std::memory_order_relaxed);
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

void Transposition::clearGroup(int group) {
    std::uint32_t& sequence = sequences[group];
    std::uint32_t count = atom(sequence).load(std::memory_order_relaxed);
    atom(sequence).store(count + 1, std::memory_order_relaxed);
    int end = group * GROUP_SLOTS + GROUP_SLOTS < size ? group * GROUP_SLOTS + GROUP_SLOTS : size;
    for (int s = group * GROUP_SLOTS; s < end; ++s) {
        atom(words[s]).store(0, std::memory_order_release);
        atom(tags[s]).store(0, std::memory_order_release);
    }
    atom(sequence).store(count + 2, std::memory_order_release);
}

void Transposition::clear() {
    std::lock_guard<std::mutex> guard(lock);
    for (int chunk = 0; chunk < chunks; ++chunk) {
        if (dirtyChunks[chunk] == 0) continue;
        int end = (chunk + 1) * CHUNK_GROUPS < groups ? (chunk + 1) * CHUNK_GROUPS : groups;
        for (int group = chunk * CHUNK_GROUPS; group < end; ++group) clearGroup(group);
        dirtyChunks[chunk] = 0;
    }
}

int Transposition::getIndex(int hashCode) const {
    lastRead = lookup(hashCode);
    return lastRead.index;
}

int Transposition::getHeight(int) const { return lastRead.height; }
int Transposition::getMerit(int) const { return lastRead.merit; }
std::int8_t Transposition::getFlag(int) const { return lastRead.flag; }
std::int16_t Transposition::getBestMove(int) const { return lastRead.bestMove; }
