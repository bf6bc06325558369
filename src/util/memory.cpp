#include "util/memory.h"

#include "util/platform.h"

namespace {

// Every page of a table is written once at this stride: no system has smaller pages.
constexpr uint64_t TOUCH_STRIDE = 4096;

}  // namespace

void* large_table_alloc(uint64_t bytes) {
    if (bytes == 0 || bytes > physical_memory() || bytes > UINT64_MAX - 2 * LARGE_TABLE_ALIGNMENT) return nullptr;
    const uint64_t rounded = (bytes + LARGE_TABLE_ALIGNMENT - 1) & ~(LARGE_TABLE_ALIGNMENT - 1);
    void* table = platform_table_alloc(rounded, LARGE_TABLE_ALIGNMENT);
    if (!table) return nullptr;
    // Every page is mapped now: by one call where the system has one for it, else by writing a
    // zero into each page.
    if (platform_table_populate(table, rounded)) return table;
    volatile char* page = static_cast<char*>(table);
    for (uint64_t offset = 0; offset < rounded; offset += TOUCH_STRIDE) page[offset] = 0;
    return table;
}

void large_table_free(void* table) { platform_table_free(table); }

uint64_t physical_memory() { return platform_physical_memory(); }
