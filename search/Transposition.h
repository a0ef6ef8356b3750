// The transposition table that every search thread shares: one slot per hash code, no probing,
// depth-preferred replacement. Stores and clearing take the table's lock; lookups take none and
// are kept whole by a sequence word per cache line of slots that names the slot being written.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "board/ZeroedBlock.h"

class Transposition final {
public:
    // Flags of a slot.
    static constexpr std::int8_t NO_VALUE = -1;
    static constexpr std::int8_t EXACT_VALUE = 0;
    static constexpr std::int8_t UPPER_BOUND = 1;
    static constexpr std::int8_t LOWER_BOUND = 2;

    // One whole entry as a single lookup read it; index -1 is a miss.
    struct Entry {
        int index = -1;
        int height = -1;
        int merit = 0;
        std::int8_t flag = NO_VALUE;
        std::int16_t bestMove = 0;
    };

    explicit Transposition(int size);
    Transposition(const Transposition&) = delete;
    Transposition& operator=(const Transposition&) = delete;

    void Store(int hashCode, int depth, int merit, std::int8_t flag, std::int16_t move);
    // The entry stored under `hashCode`, read whole, or a miss. Safe against concurrent stores;
    // a miss only when another store rewrites this very slot during the read.
    Entry lookup(int hashCode) const;
    void clear();
    // Starts fetching the line of `hashCode` into the cache; a hint with no visible effect.
    void prefetch(int hashCode) const {
#if defined(__GNUC__)
        __builtin_prefetch(&lines[slotOf(hashCode) / LINE_SLOTS]);
#else
        (void)hashCode;
#endif
    }

    // getIndex keeps the calling thread's read, and a getter of that same slot hands it out, so a
    // concurrent store cannot mix two entries; a getter of any other slot reads that slot whole.
    int getIndex(int hashCode) const;
    int getHeight(int index) const;
    int getMerit(int index) const;
    std::int8_t getFlag(int index) const;
    std::int16_t getBestMove(int index) const;

    int getSize() const { return size; }
    int slotOf(int hashCode) const {
        int s = hashCode % size;
        return s < 0 ? s + size : s;
    }

private:
    // Slot word, 64 bits:  code (bits 32-63) | merit (16-31) | best move (0-15).
    // Tag word, 16 bits:   ~flag (bits 8-15) | ~height (0-7), so an empty slot
    //                      (height -1, flag NO_VALUE) is all zero bits, as the system leaves it.
    // Six slots and the sequence word that guards them share one 64-byte cache line, so a
    // lookup costs one memory access:
    //   bytes 0-3 sequence | 4-15 six tags | 16-63 six slot words.
    // Sequence word, 32 bits, rewritten under the lock around every store and clear of the line:
    //   stores begun on the line (bits 4-31) | WRITING while the last of them writes (bit 3) |
    //   what that last one writes (bits 0-2): slot + 1, ALL_SLOTS for a clear, 0 before any.
    // A read that overlaps only stores into other slots is whole, not a miss.
    static constexpr int LINE_SLOTS = 6;
    struct alignas(64) Line {
        std::uint32_t sequence;
        std::uint16_t tags[LINE_SLOTS];
        std::uint64_t words[LINE_SLOTS];
    };
    static_assert(sizeof(Line) == 64);
    static constexpr std::uint32_t TARGET_BITS = 7;
    static constexpr std::uint32_t ALL_SLOTS = 7;
    static constexpr std::uint32_t WRITING = 8;
    static constexpr std::uint32_t STORE_COUNT_ONE = 16;
    static_assert(LINE_SLOTS < static_cast<int>(ALL_SLOTS));
    // Emptying the table only starts a new epoch. A chunk of lines stamped with an older one
    // reads as empty, and the first store into it zeroes it and stamps it: a turn's clear
    // costs nothing however full the table is (a 32-bit epoch never comes round in a run).
    static constexpr int CHUNK_LINES = 64;

    // A slot's two words as one read found them.
    struct Raw {
        std::uint64_t word;
        std::uint16_t tag;
    };
    // What the stores overlapping a read did to the slot read.
    enum class Overlap { NONE, THIS_SLOT, UNKNOWN };

    static std::uint64_t packWord(int hashCode, int merit, std::int16_t move);
    static std::uint16_t packTag(int height, std::int8_t flag);
    static Entry unpack(int s, Raw raw);
    static Overlap overlapOf(std::uint32_t before, std::uint32_t after, int k);
    static std::uint32_t beginWrite(Line& line, std::uint32_t target);
    static bool readSlot(Line& line, int k, Raw& raw);
    static void clearLine(Line& line);
    void renewChunk(int chunk);
    bool chunkIsCurrent(int s) const;
    Entry entryAt(int index) const;

    int size;
    int numberOfLines;
    int chunks;
    ZeroedBlock lineMemory;  // on large pages where the system offers them
    Line* lines;
    ZeroedBlock chunkMemory;
    std::uint32_t* chunkEpochs;           // the epoch each chunk was last zeroed in
    std::atomic<std::uint32_t> epoch{0};  // changed under `lock`, read by lookups
    std::mutex lock;
};
