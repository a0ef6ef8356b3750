// Pawn-structure cache: slot arithmetic, the locked store and the lock-free lookup.
#include "board/Pawns.h"

#include <atomic>

namespace {
// The slot word of this thread's last hit, so getEvaluation answers from that very read even
// when another thread stores into the slot in between.
struct LastHit {
    const Pawns* table = nullptr;
    int slot = -1;
    std::uint64_t word = 0;
};
thread_local LastHit lastHit;
}  // namespace

// The slots come zeroed lazily: an empty table costs no start-up time.
Pawns::Pawns(int size)
    : size(size),
      memory(static_cast<std::size_t>(size) * sizeof(std::uint64_t)),
      words(static_cast<std::uint64_t*>(memory.data())) {}

std::uint64_t Pawns::load(int slot) const {
    return std::atomic_ref<std::uint64_t>(words[slot]).load(std::memory_order_relaxed);
}

bool Pawns::holds(std::uint64_t word, int hashCode) {
    return (word & FILLED) != 0 &&
           static_cast<std::uint32_t>(word) == static_cast<std::uint32_t>(hashCode);
}

int Pawns::scoreOf(std::uint64_t word) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(word >> 32));
}

void Pawns::Store(int hashCode, int evaluation) {
    std::lock_guard<std::mutex> guard(lock);
    const std::uint64_t word = static_cast<std::uint32_t>(hashCode) |
                               (std::uint64_t{static_cast<std::uint16_t>(evaluation)} << 32) |
                               FILLED;
    std::atomic_ref<std::uint64_t>(words[slotOf(hashCode)]).store(word, std::memory_order_relaxed);
}

bool Pawns::lookup(int hashCode, int& evaluation) const {
    const std::uint64_t word = load(slotOf(hashCode));
    if (!holds(word, hashCode)) return false;
    evaluation = scoreOf(word);
    return true;
}

int Pawns::getIndex(int hashCode) const {
    const int slot = slotOf(hashCode);
    const std::uint64_t word = load(slot);
    if (!holds(word, hashCode)) return -1;
    lastHit = {this, slot, word};
    return slot;
}

int Pawns::getEvaluation(int index) const {
    if (lastHit.table == this && lastHit.slot == index) return scoreOf(lastHit.word);
    return index >= 0 && index < size ? scoreOf(load(index)) : 0;  // -1 after a miss: no read
}
