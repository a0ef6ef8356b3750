// The pawn-structure cache: one slot per pawn hash code (no probing), shared by every Position
// of every thread. Stores are serialised by a lock; lookups take none and see each slot as one
// 64-bit word, so a hit always carries the score stored together with its code.
#pragma once

#include <cstdint>
#include <mutex>

#include "board/ZeroedBlock.h"

class Pawns final {
public:
    static constexpr std::int8_t NO_VALUE = -1;
    static constexpr std::int8_t EXACT_VALUE = 0;

    explicit Pawns(int size);

    void Store(int hashCode, int evaluation);
    // The slot holding hashCode, or -1. The word of that same read is kept per thread, so the
    // getEvaluation that follows returns the score stored with the matched code.
    int getIndex(int hashCode) const;
    // The score of slot index: that of this thread's last hit when it was this slot.
    int getEvaluation(int index) const;

    // A lookup in one step: true and the score when hashCode is stored.
    bool lookup(int hashCode, int& evaluation) const;

    int getSize() const { return size; }
    // Starts fetching the slot of `hashCode` into the cache; a hint with no visible effect.
    void prefetch(int hashCode) const {
#if defined(__GNUC__)
        __builtin_prefetch(&words[slotOf(hashCode)]);
#else
        (void)hashCode;
#endif
    }

private:
    // Slot word: bits 0-31 the code, bits 32-47 the score, bit 48 set when the slot holds a
    // score. All zero bits is an empty slot, so the table can come zeroed from the system.
    static constexpr std::uint64_t FILLED = std::uint64_t{1} << 48;

    static bool holds(std::uint64_t word, int hashCode);
    static int scoreOf(std::uint64_t word);
    int slotOf(int hashCode) const {
        const int slot = hashCode % size;  // truncating: the sign of the code
        return slot < 0 ? slot + size : slot;
    }
    std::uint64_t load(int slot) const;

    int size;
    ZeroedBlock memory;  // on large pages where the system offers them
    std::uint64_t* words;
    std::mutex lock;
};
