// Transposition table: 16-byte entries in overlapping four-entry buckets, with separate
// upper and lower bounds, each remembered with the depth that established it. Every search
// thread reads and writes the one table: an entry is two 64-bit words, each read and written
// whole (relaxed atomics), and the lock word holds the lock XORed with a fold of the bounds
// word, so that an entry whose two words come from two different writes does not match its
// key: a torn write reads as a miss.
#pragma once

#include <atomic>

#include "board/keys.h"
#include "board/types.h"
#include "eval/evaluate.h"
#include "search/state.h"

// An entry as the search reads it: a copy taken by a probe, decoded from its slot.
struct TransEntry {
    uint32_t lock;        // upper 32 bits of the position key
    uint32_t data;        // bits 0-24 move, bit 25 reserved, bits 26-31 age
    int16_t upper;        // SCORE_INF: no upper bound
    int16_t lower;        // -SCORE_INF: no lower bound
    uint8_t depth;        // largest depth stored here
    uint8_t move_depth;   // depth at which the move was found
    uint8_t upper_depth;  // depth of the upper bound
    uint8_t lower_depth;  // depth of the lower bound
};
static_assert(sizeof(TransEntry) == 16, "a table entry is 16 bytes");

// An entry as the table stores it. lock_word: bits 32-63 the lock XORed with tt_fold(bounds),
// bits 0-31 the data (move, reserved bit, age). bounds: bits 0-15 upper, 16-31 lower, 32-39
// depth, 40-47 move_depth, 48-55 upper_depth, 56-63 lower_depth. Only read and written through
// std::atomic_ref, whole words at a time. All-zero is the empty entry (lock 0, no move).
struct TransSlot {
    uint64_t lock_word;
    uint64_t bounds;
};
static_assert(sizeof(TransSlot) == 16, "a table slot is 16 bytes");

constexpr uint32_t TT_MOVE_MASK = 0x1FFFFFF;
constexpr uint32_t TT_RESERVED_BIT = 1u << 25;
constexpr int TT_AGE_SHIFT = 26;
constexpr int TT_BUCKET_SIZE = 4;
constexpr uint64_t TT_MIN_MB = 16;  // the smallest table, in megabytes
// The entries of the small table each table holds for when no heap table can be had.
constexpr uint64_t TT_SMALL_ENTRIES = 1024;

// One transposition table, shared by the search threads of one engine (engine/engine.h). A new
// table is the small one; tt_allocate gives it its size. It cannot be copied or moved: its
// entries may point into itself.
struct TransTable {
    // entry_count entries plus TT_BUCKET_SIZE - 1 spare ones behind the last index, so that
    // the bucket of any index lies inside the array. Never null: when no heap table could be
    // had it points at small_table.
    TransSlot* entries;
    uint64_t entry_count;  // a power of two
    uint64_t index_mask;   // entry_count - 1
    int current_age;       // 0..15
    int age_distance[16];  // (current_age - age) mod 16
    uint32_t written_count;  // entries given the current age; a lossy count when threads race
    TransSlot* heap_table;   // the heap table in use, or null while small_table is
    TransSlot small_table[TT_SMALL_ENTRIES + TT_BUCKET_SIZE - 1];

    TransTable();
    ~TransTable();  // releases the heap table
    TransTable(const TransTable&) = delete;
    TransTable& operator=(const TransTable&) = delete;
};

// Replaces the table by one sized from the "Hash" value in megabytes: the largest power of two
// not above it, TT_MIN_MB at least. Returns false, with the message reported and the table in
// use kept, when that size cannot be had.
bool tt_allocate(TransTable* tt, uint64_t megabytes);
// Releases the heap table; the small table takes its place.
void tt_free(TransTable* tt);
void tt_clear(TransTable* tt);
// Empties every entry in place, the spare ones included, then tt_clear: the next search finds
// the table as a new one, every page mapped. Not while threads search.
void tt_erase(TransTable* tt);
void tt_new_search(TransTable* tt);
// The entry stored under key, copied into *out (its age refreshed in the table): out, or null
// when there is none.
TransEntry* tt_probe(TransTable* tt, uint64_t key, TransEntry* out);
void tt_store(TransTable* tt, uint64_t key, Move move, int depth, int lower, int upper);
void tt_store_quiescence(TransTable* tt, uint64_t key, Move move, int lower, int upper);
// Stores each move of pv as the move of the position it is played from on t's position (the
// root) in t's table, at depth and one less per ply; the position is as before on return.
struct SearchThread;
void tt_store_pv(SearchThread* t, const PvLine* pv, int depth);
int tt_hashfull(TransTable* tt);
// The entry in a slot, read whole; and a slot overwritten by an entry. A slot torn by two
// writers reads with a lock that matches no key of that bucket (but for a one in 2^32 chance).
TransEntry tt_read(TransSlot* slot);
void tt_write(TransSlot* slot, const TransEntry& entry);
// The lock of the entry stored under key in the table (a TransTable): true with *lock set, false
// when there is none. The picker's report of an illegal stored move reads it (StoredLockReader of
// movegen/picker.h).
bool tt_stored_lock(void* table, uint64_t key, uint32_t* lock);

// First entry of the bucket of a key; the bucket is this entry and the three after it.
inline TransSlot* tt_bucket(const TransTable* tt, uint64_t key) {
    return tt->entries + (uint32_t(key) & tt->index_mask);
}
// Starts loading the bucket of a key into the processor's cache, so that a probe or store of
// the key soon after finds it there; a bucket may straddle two cache lines. The prefetch
// functions are always inlined: g++ takes a function that only prefetches for one without
// effects and drops its calls.
[[gnu::always_inline]] inline void tt_prefetch(const TransTable* tt, uint64_t key) {
    const TransSlot* bucket = tt_bucket(tt, key);
    __builtin_prefetch(bucket);
    __builtin_prefetch(bucket + TT_BUCKET_SIZE - 1);
}
inline uint32_t tt_lock(uint64_t key) { return uint32_t(key >> 32); }
inline int tt_entry_age(const TransEntry* e) { return int(e->data >> TT_AGE_SHIFT) & 15; }
inline Move tt_entry_move(const TransEntry* e) { return e->data & TT_MOVE_MASK; }

// Starts loading what the search of the position after move m reads first, its bucket and
// its evaluation cache slot, so that the loads overlap the making of the move.
[[gnu::always_inline]] inline void prefetch_child(const TransTable* tt, const Position* pos, Move m,
                                                  const EvalCache* cache) {
    const uint64_t key = key_after_move(pos, m);
    tt_prefetch(tt, key);
    eval_cache_prefetch(cache, key);
}
