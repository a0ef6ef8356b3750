// Zeroed memory: an anonymous mapping marked for large pages where Linux offers them, calloc's
// fresh pages everywhere else. Both are zeroed by the system on first touch.
#include "board/ZeroedBlock.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

#if defined(__linux__) && defined(MADV_HUGEPAGE)
constexpr std::size_t LARGE_PAGE = std::size_t{2} << 20;

// An anonymous mapping of `length` bytes (a multiple of LARGE_PAGE) that starts on a large
// page and is marked for large pages, or null where the system refuses either.
void* mapLargePages(std::size_t length) {
    void* raw = mmap(nullptr, length + LARGE_PAGE, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    // Over-mapped by one large page; the two ends outside the aligned span are given back.
    const auto address = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t head = (LARGE_PAGE - address % LARGE_PAGE) % LARGE_PAGE;
    if (head > 0) munmap(raw, head);
    void* memory = static_cast<char*>(raw) + head;
    munmap(static_cast<char*>(memory) + length, LARGE_PAGE - head);
    if (madvise(memory, length, MADV_HUGEPAGE) != 0) {
        munmap(memory, length);
        return nullptr;
    }
    return memory;
}
#endif

}  // namespace

// A table probed at random slots misses the TLB on nearly every probe with 4 KB pages; its
// 2 MB pages fit in it. A block smaller than a large page gains nothing and comes from calloc,
// over-allocated so that it can start on a cache line.
ZeroedBlock::ZeroedBlock(std::size_t bytes) : memory(nullptr), mapped(0), start(nullptr) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= LARGE_PAGE) {
        const std::size_t length = (bytes + LARGE_PAGE - 1) / LARGE_PAGE * LARGE_PAGE;
        memory = mapLargePages(length);
        if (memory != nullptr) mapped = length;
    }
#endif
    if (memory == nullptr) {
        memory = std::calloc(bytes + ALIGNMENT, 1);
        if (memory == nullptr) throw std::bad_alloc();
    }
    const auto address = reinterpret_cast<std::uintptr_t>(memory);
    start = reinterpret_cast<void*>((address + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT);
}

ZeroedBlock::~ZeroedBlock() {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (mapped != 0) munmap(memory, mapped);
#endif
    if (mapped == 0) std::free(memory);
}
