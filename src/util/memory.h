// Memory for the large tables (transposition table, pawn table, evaluation cache): aligned,
// zeroed, and mapped in when it is allocated rather than page by page during a search.
#pragma once

#include <cstdint>

// Alignment (and size granule) of a large table: the size of a transparent huge page on x86-64.
constexpr uint64_t LARGE_TABLE_ALIGNMENT = uint64_t(2) << 20;

// Returns `bytes` of zeroed memory aligned to LARGE_TABLE_ALIGNMENT, or null when it cannot be
// had (0 bytes, more than physical_memory(), or the system refuses). Large pages are requested for
// it where the system offers them (transparent huge pages on Linux; large pages on Windows where
// the account may lock pages in memory): fewer page faults and translation misses. Every page is
// written once here, so that the cost of mapping it falls on the caller (start-up, "setoption
// name Hash", and so "isready" after it), not on the search that later reads it.
// Release it with large_table_free.
void* large_table_alloc(uint64_t bytes);
// Releases a table from large_table_alloc; null is ignored.
void large_table_free(void* table);

// The machine's memory in bytes (UINT64_MAX when the system does not say); a table beyond it
// could never be held.
uint64_t physical_memory();
