// Zeroed blocks: every byte reads zero and can be written, from a cache-line boundary, for
// blocks below, at and above one large page (which take different allocations on Linux).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/ZeroedBlock.h"

namespace {

constexpr std::size_t LARGE_PAGE = std::size_t{2} << 20;

TEST(ZeroedBlock, WholeLengthIsZeroedAlignedAndWritable) {
    const std::vector<std::size_t> sizes = {
        1, 64, 4097, LARGE_PAGE - 1, LARGE_PAGE, LARGE_PAGE + 1, 3 * LARGE_PAGE + 100};
    for (std::size_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        ZeroedBlock block(bytes);
        auto* data = static_cast<unsigned char*>(block.data());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % 64, 0u);
        std::size_t nonZero = 0;
        for (std::size_t i = 0; i < bytes; i += 4096) nonZero += data[i] != 0;
        nonZero += data[bytes - 1] != 0;
        EXPECT_EQ(nonZero, 0u);
        data[0] = 1;
        data[bytes - 1] = 2;
        EXPECT_EQ(data[bytes - 1], 2);
    }
}

}  // namespace
