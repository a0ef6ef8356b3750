// A block of zeroed memory for the program's large shared tables. The system zeroes its pages
// on first touch, so a block costs nothing until used; on Linux a block of at least one large
// page gets large pages where the system offers them.
#pragma once

#include <cstddef>

class ZeroedBlock final {
public:
    // Throws std::bad_alloc when there is no memory.
    explicit ZeroedBlock(std::size_t bytes);
    ~ZeroedBlock();
    ZeroedBlock(const ZeroedBlock&) = delete;
    ZeroedBlock& operator=(const ZeroedBlock&) = delete;

    // The first byte, aligned to 64 bytes (a cache line).
    void* data() const { return start; }

private:
    static constexpr std::size_t ALIGNMENT = 64;

    void* memory;        // as the system or calloc handed it out
    std::size_t mapped;  // the length of a mapping of its own; 0 for a calloc block
    void* start;
};
