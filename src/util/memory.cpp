#include "util/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Every page of a table is written once at this stride: no system has smaller pages.
constexpr uint64_t TOUCH_STRIDE = 4096;

}  // namespace

// The table lies in a zeroed block LARGE_TABLE_ALIGNMENT bytes larger, at its first aligned
// address past the start; the block's own address is kept in the word just before the table.
// calloc rather than aligned_alloc + memset: a large block comes straight from the system,
// already zeroed, and calloc then writes nothing, so each page is written only by the touch.
void* large_table_alloc(uint64_t bytes) {
    if (bytes == 0 || bytes > physical_memory() || bytes > SIZE_MAX - 2 * LARGE_TABLE_ALIGNMENT)
        return nullptr;
    const uint64_t rounded = (bytes + LARGE_TABLE_ALIGNMENT - 1) & ~(LARGE_TABLE_ALIGNMENT - 1);
    char* block = static_cast<char*>(std::calloc(size_t(rounded + LARGE_TABLE_ALIGNMENT), 1));
    if (!block) return nullptr;
    const uintptr_t start = (uintptr_t(block) + LARGE_TABLE_ALIGNMENT) & ~uintptr_t(LARGE_TABLE_ALIGNMENT - 1);
    char* table = block + (start - uintptr_t(block));
    reinterpret_cast<char**>(table)[-1] = block;
#ifdef MADV_HUGEPAGE
    // Advice only: a system without transparent huge pages keeps small pages.
    madvise(table, size_t(rounded), MADV_HUGEPAGE);
#endif
    // Every page is mapped now: by one call where the system has one for it (far quicker than a
    // fault per page, which can take 10 us each under a virtual machine), else by writing a zero
    // into each page.
#ifdef MADV_POPULATE_WRITE
    if (madvise(table, size_t(rounded), MADV_POPULATE_WRITE) == 0) return table;
#endif
    volatile char* page = table;
    for (uint64_t offset = 0; offset < rounded; offset += TOUCH_STRIDE) page[offset] = 0;
    return table;
}

void large_table_free(void* table) {
    if (table) std::free(static_cast<char**>(table)[-1]);
}

uint64_t physical_memory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return UINT64_MAX;
    return uint64_t(pages) * uint64_t(page_size);
}
