// The transposition table that every search thread shares: one slot per hash code, no probing,
// depth-preferred replacement. Stores and clearing take the table's lock; lookups take none and
// are kept whole by a sequence count per cache line of slots.
#pragma once

#include <cstdint>
#include <mutex>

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
    ~Transposition();
    Transposition(const Transposition&) = delete;
    Transposition& operator=(const Transposition&) = delete;

    void Store(int hashCode, int depth, int merit, std::int8_t flag, std::int16_t move);
    // The entry stored under `hashCode`, read whole, or a miss. Safe against concurrent stores.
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

    // Thin wrappers over the calling thread's last lookup: getIndex reads the slot once and the
    // getters hand out that same read, so a concurrent store cannot mix two entries.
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
    //                      (height -1, flag NO_VALUE) is all zero bits, as calloc leaves it.
    // Six slots and the sequence count that guards them share one 64-byte cache line, so a
    // lookup costs one memory access:
    //   bytes 0-3 sequence (odd while a store or clear rewrites the line) | 4-15 six tags |
    //   16-63 six slot words.
    static constexpr int LINE_SLOTS = 6;
    struct alignas(64) Line {
        std::uint32_t sequence;
        std::uint16_t tags[LINE_SLOTS];
        std::uint64_t words[LINE_SLOTS];
    };
    static_assert(sizeof(Line) == 64);
    // Emptying the table only starts a new epoch. A chunk of lines stamped with an older one
    // reads as empty, and the first store into it zeroes it and stamps it: a turn's clear
    // costs nothing however full the table is (a 32-bit epoch never comes round in a run).
    static constexpr int CHUNK_LINES = 64;

    static std::uint64_t packWord(int hashCode, int merit, std::int16_t move);
    static std::uint16_t packTag(int height, std::int8_t flag);
    static void clearLine(Line& line);
    void renewChunk(int chunk);

    int size;
    int numberOfLines;
    int chunks;
    void* block;  // as calloc returned it; `lines` starts at its first 64-byte boundary
    Line* lines;
    std::uint32_t* chunkEpochs;  // the epoch each chunk was last zeroed in
    std::uint32_t epoch = 0;     // written under `lock`, read by lookups
    std::mutex lock;
};
