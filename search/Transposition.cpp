// The shared transposition table: replacement rule, lock-free whole-entry lookups (a seqlock per
// cache line of slots that names the slot it guards a write of) and clearing by epochs. The lines
// come zeroed and untouched from a ZeroedBlock, so building the table costs nothing at start-up.
#include "search/Transposition.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace {

template <typename T>
std::atomic_ref<T> atom(T& value) {
    return std::atomic_ref<T>(value);
}

// The getters' view: what getIndex of this thread read last, and in which table.
struct LastRead {
    const Transposition* table = nullptr;
    Transposition::Entry entry;
};
thread_local LastRead lastRead;

}  // namespace

static_assert(std::atomic_ref<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic_ref<std::uint32_t>::is_always_lock_free);
static_assert(std::atomic_ref<std::uint16_t>::is_always_lock_free);

Transposition::Transposition(int size)
    : size(size),
      numberOfLines((size + LINE_SLOTS - 1) / LINE_SLOTS),
      chunks((numberOfLines + CHUNK_LINES - 1) / CHUNK_LINES),
      lineMemory(static_cast<std::size_t>(numberOfLines) * sizeof(Line)),
      lines(static_cast<Line*>(lineMemory.data())),
      chunkMemory(static_cast<std::size_t>(chunks) * sizeof(std::uint32_t)),
      chunkEpochs(static_cast<std::uint32_t*>(chunkMemory.data())) {}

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

Transposition::Entry Transposition::unpack(int s, Raw raw) {
    const auto tag = static_cast<std::uint16_t>(~raw.tag);
    Entry entry;
    entry.index = s;
    entry.height = static_cast<std::int8_t>(tag & 0xff);
    entry.merit = static_cast<std::int16_t>((raw.word >> 16) & 0xffff);
    entry.flag = static_cast<std::int8_t>(tag >> 8);
    entry.bestMove = static_cast<std::int16_t>(raw.word & 0xffff);
    return entry;
}

// Under the lock: one more store begun on the line, writing `target`. Release, so that a reader
// who sees this word also sees every store the line had before.
std::uint32_t Transposition::beginWrite(Line& line, std::uint32_t target) {
    const std::uint32_t last = atom(line.sequence).load(std::memory_order_relaxed);
    const std::uint32_t begun =
        ((last & ~(STORE_COUNT_ONE - 1)) + STORE_COUNT_ONE) | WRITING | target;
    atom(line.sequence).store(begun, std::memory_order_release);
    return begun;
}

void Transposition::Store(int hashCode, int depth, int merit, std::int8_t flag, std::int16_t move) {
    std::lock_guard<std::mutex> guard(lock);
    const int s = slotOf(hashCode);
    const int chunk = s / LINE_SLOTS / CHUNK_LINES;
    if (atom(chunkEpochs[chunk]).load(std::memory_order_relaxed) !=
        epoch.load(std::memory_order_relaxed)) {
        renewChunk(chunk);
    }
    Line& line = lines[s / LINE_SLOTS];
    const int k = s % LINE_SLOTS;
    auto height = static_cast<std::int8_t>(depth);
    auto oldTag = static_cast<std::uint16_t>(~atom(line.tags[k]).load(std::memory_order_relaxed));
    auto oldHeight = static_cast<std::int8_t>(oldTag & 0xff);
    auto oldFlag = static_cast<std::int8_t>(oldTag >> 8);
    // Deeper wins; an equally deep entry gives way unless it is exact.
    if (height < oldHeight || (height == oldHeight && oldFlag == EXACT_VALUE)) return;

    const std::uint32_t begun = beginWrite(line, static_cast<std::uint32_t>(k) + 1);
    atom(line.words[k]).store(packWord(hashCode, merit, move), std::memory_order_release);
    atom(line.tags[k]).store(packTag(height, flag), std::memory_order_release);
    atom(line.sequence).store(begun & ~WRITING, std::memory_order_release);
}

// What the stores that overlapped a read of slot k did to it, from the line's sequence word read
// before and after: the store writing at `before` and the last one begun by `after` are named,
// any store begun between those two is not.
Transposition::Overlap Transposition::overlapOf(std::uint32_t before, std::uint32_t after, int k) {
    auto writesSlot = [k](std::uint32_t sequence) {
        const std::uint32_t target = sequence & TARGET_BITS;
        return target == static_cast<std::uint32_t>(k) + 1 || target == ALL_SLOTS;
    };
    const bool first = (before & WRITING) != 0 && writesSlot(before);
    constexpr std::uint32_t COUNT_BITS = ~(STORE_COUNT_ONE - 1);
    switch (((after & COUNT_BITS) - (before & COUNT_BITS)) / STORE_COUNT_ONE) {
        case 0:
            return first ? Overlap::THIS_SLOT : Overlap::NONE;
        case 1:
            return first || writesSlot(after) ? Overlap::THIS_SLOT : Overlap::NONE;
        default:
            return Overlap::UNKNOWN;
    }
}

// Release stores and acquire loads of the slot (no fences): a reader that sees any word of a
// store also sees that store's sequence word when it reads it again. A read that overlaps two
// or more new stores cannot tell their slots and is made again; that takes two stores into the
// line within four loads of one cache line, so the loop ends at the line's first quiet moment.
bool Transposition::readSlot(Line& line, int k, Raw& raw) {
    for (;;) {
        const std::uint32_t before = atom(line.sequence).load(std::memory_order_acquire);
        raw.word = atom(line.words[k]).load(std::memory_order_acquire);
        raw.tag = atom(line.tags[k]).load(std::memory_order_acquire);
        const std::uint32_t after = atom(line.sequence).load(std::memory_order_relaxed);
        if (before == after && (before & WRITING) == 0) return true;
        const Overlap overlap = overlapOf(before, after, k);
        if (overlap != Overlap::UNKNOWN) return overlap == Overlap::NONE;
    }
}

// A chunk stamped with an older epoch has been emptied since. The epoch is read first: a chunk
// stamped with this epoch has already been zeroed for it.
bool Transposition::chunkIsCurrent(int s) const {
    const std::uint32_t current = epoch.load(std::memory_order_relaxed);
    const int chunk = s / LINE_SLOTS / CHUNK_LINES;
    return atom(chunkEpochs[chunk]).load(std::memory_order_acquire) == current;
}

Transposition::Entry Transposition::lookup(int hashCode) const {
    const int s = slotOf(hashCode);
    if (!chunkIsCurrent(s)) return {};
    Raw raw;
    // A store rewriting this slot meanwhile makes the read a miss rather than a mixture.
    if (!readSlot(lines[s / LINE_SLOTS], s % LINE_SLOTS, raw)) return {};
    const Entry entry = unpack(s, raw);
    if (entry.flag == NO_VALUE || static_cast<int>(raw.word >> 32) != hashCode) return {};
    return entry;
}

void Transposition::clearLine(Line& line) {
    const std::uint32_t begun = beginWrite(line, ALL_SLOTS);
    for (int k = 0; k < LINE_SLOTS; ++k) {
        atom(line.words[k]).store(0, std::memory_order_release);
        atom(line.tags[k]).store(0, std::memory_order_release);
    }
    atom(line.sequence).store(begun & ~WRITING, std::memory_order_release);
}

void Transposition::renewChunk(int chunk) {
    const int end = std::min((chunk + 1) * CHUNK_LINES, numberOfLines);
    for (int l = chunk * CHUNK_LINES; l < end; ++l) clearLine(lines[l]);
    atom(chunkEpochs[chunk])
        .store(epoch.load(std::memory_order_relaxed), std::memory_order_release);
}

void Transposition::clear() {
    std::lock_guard<std::mutex> guard(lock);
    epoch.fetch_add(1, std::memory_order_relaxed);
}

int Transposition::getIndex(int hashCode) const {
    lastRead = {this, lookup(hashCode)};
    return lastRead.entry.index;
}

// The slot as this thread's last read found it when that read was of this slot; otherwise the
// slot read whole now, as it stands (a getter has no miss to give, so it waits out a store
// into the slot). -1, the index of a miss, reads as an empty slot.
Transposition::Entry Transposition::entryAt(int index) const {
    if (lastRead.table == this && index >= 0 && lastRead.entry.index == index) {
        return lastRead.entry;
    }
    if (index < 0 || index >= size) return {};
    if (!chunkIsCurrent(index)) return unpack(index, {0, 0});
    Raw raw;
    while (!readSlot(lines[index / LINE_SLOTS], index % LINE_SLOTS, raw)) {
    }
    return unpack(index, raw);
}

int Transposition::getHeight(int index) const { return entryAt(index).height; }
int Transposition::getMerit(int index) const { return entryAt(index).merit; }
std::int8_t Transposition::getFlag(int index) const { return entryAt(index).flag; }
std::int16_t Transposition::getBestMove(int index) const { return entryAt(index).bestMove; }
