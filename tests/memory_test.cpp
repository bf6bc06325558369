// The allocator of the large tables: aligned, zeroed, writable to the last byte, released
// again, and null for sizes no machine has.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "util/memory.h"

namespace {

TEST(LargeTable, AlignedZeroedAndWritableToTheEnd) {
    // Sizes below, at and past one alignment granule, and one that is not a multiple of it.
    const uint64_t sizes[] = {1, 4096, LARGE_TABLE_ALIGNMENT, LARGE_TABLE_ALIGNMENT + 1,
                              3 * LARGE_TABLE_ALIGNMENT + 12345};
    for (uint64_t bytes : sizes) {
        for (int round = 0; round < 2; round++) {
            // The second round may be given the block the first released: it is zero again.
            unsigned char* table = static_cast<unsigned char*>(large_table_alloc(bytes));
            ASSERT_NE(table, nullptr) << bytes;
            EXPECT_EQ(uintptr_t(table) % LARGE_TABLE_ALIGNMENT, 0u) << bytes;
            uint64_t nonzero = 0;
            for (uint64_t i = 0; i < bytes; i++) nonzero += table[i] != 0;
            EXPECT_EQ(nonzero, 0u) << bytes << " round " << round;
            std::memset(table, 0xA5, bytes);
            large_table_free(table);
        }
    }
}

TEST(LargeTable, SizesThatCannotBeHadGiveNull) {
    const uint64_t sizes[] = {0, UINT64_MAX, UINT64_MAX - LARGE_TABLE_ALIGNMENT, uint64_t(1) << 62};
    for (uint64_t bytes : sizes) EXPECT_EQ(large_table_alloc(bytes), nullptr) << bytes;
    large_table_free(nullptr);  // ignored
}

TEST(LargeTable, PhysicalMemoryIsKnownHere) {
    // Every machine the engine runs on has at least some megabytes, and Linux says how many.
    EXPECT_GT(physical_memory(), uint64_t(16) << 20);
    EXPECT_LT(physical_memory(), UINT64_MAX);
}

}  // namespace
