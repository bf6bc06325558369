#include "search/tt.h"

#include <cstring>

#include "search/move_step.h"
#include "util/log.h"
#include "util/memory.h"

namespace {

void use_table(TransTable* tt, TransSlot* entries, uint64_t entry_count) {
    tt->entries = entries;
    tt->entry_count = entry_count;
    tt->index_mask = entry_count - 1;
}

void release_heap_table(TransTable* tt) {
    large_table_free(tt->heap_table);
    tt->heap_table = nullptr;
    use_table(tt, tt->small_table, TT_SMALL_ENTRIES);
}

uint64_t table_bytes(uint64_t entry_count) {
    return (entry_count + TT_BUCKET_SIZE - 1) * sizeof(TransSlot);
}

// Zero-filled, already mapped storage for entry_count entries and the spare entries behind the
// last index.
TransSlot* obtain(uint64_t entry_count) {
    return static_cast<TransSlot*>(large_table_alloc(table_bytes(entry_count)));
}

// Largest power of two n with n * 16 <= megabytes * 2^20, or 0 when that is beyond any
// 64-bit byte count.
uint64_t entries_for(uint64_t megabytes) {
    int exponent = 63 - __builtin_clzll(megabytes) + 16;  // megabytes >= TT_MIN_MB here
    if (exponent > 58) return 0;
    return uint64_t(1) << exponent;
}

// Whole-word access to a slot, free of data races while several threads use the table.
uint64_t load_word(uint64_t& word) { return std::atomic_ref<uint64_t>(word).load(std::memory_order_relaxed); }
void store_word(uint64_t& word, uint64_t value) {
    std::atomic_ref<uint64_t>(word).store(value, std::memory_order_relaxed);
}

constexpr int BOUNDS_LOWER_SHIFT = 16;
constexpr int BOUNDS_DEPTH_SHIFT = 32;
constexpr int BOUNDS_MOVE_DEPTH_SHIFT = 40;
constexpr int BOUNDS_UPPER_DEPTH_SHIFT = 48;
constexpr int BOUNDS_LOWER_DEPTH_SHIFT = 56;
constexpr uint64_t DATA_MASK = 0xFFFFFFFFULL;

// What the lock is XORed with in the lock word: a fold of the bounds word.
uint32_t bounds_check(uint64_t bounds) { return uint32_t(bounds) ^ uint32_t(bounds >> 32); }

uint64_t encode_bounds(const TransEntry& e) {
    return uint64_t(uint16_t(e.upper)) | uint64_t(uint16_t(e.lower)) << BOUNDS_LOWER_SHIFT |
           uint64_t(e.depth) << BOUNDS_DEPTH_SHIFT | uint64_t(e.move_depth) << BOUNDS_MOVE_DEPTH_SHIFT |
           uint64_t(e.upper_depth) << BOUNDS_UPPER_DEPTH_SHIFT | uint64_t(e.lower_depth) << BOUNDS_LOWER_DEPTH_SHIFT;
}

// The entry in a slot, read a word at a time; a torn slot decodes to a lock no key has here
// (but for a one in 2^32 chance).
}  // namespace

TransEntry tt_read(TransSlot* slot) {
    const uint64_t lock_word = load_word(slot->lock_word);
    const uint64_t bounds = load_word(slot->bounds);
    TransEntry e;
    e.lock = uint32_t(lock_word >> 32) ^ bounds_check(bounds);
    e.data = uint32_t(lock_word & DATA_MASK);
    e.upper = int16_t(uint16_t(bounds));
    e.lower = int16_t(uint16_t(bounds >> BOUNDS_LOWER_SHIFT));
    e.depth = uint8_t(bounds >> BOUNDS_DEPTH_SHIFT);
    e.move_depth = uint8_t(bounds >> BOUNDS_MOVE_DEPTH_SHIFT);
    e.upper_depth = uint8_t(bounds >> BOUNDS_UPPER_DEPTH_SHIFT);
    e.lower_depth = uint8_t(bounds >> BOUNDS_LOWER_DEPTH_SHIFT);
    return e;
}

void tt_write(TransSlot* slot, const TransEntry& e) {
    const uint64_t bounds = encode_bounds(e);
    store_word(slot->bounds, bounds);
    store_word(slot->lock_word, uint64_t(e.lock ^ bounds_check(bounds)) << 32 | e.data);
}

namespace {

// Counts one more entry with the current age; threads that race here may lose a count.
void count_written(TransTable* tt) {
    std::atomic_ref<uint32_t> count(tt->written_count);
    count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// Gives the entry the current age, keeping the move and the reserved bit.
void refresh_age(const TransTable* tt, TransEntry* e) {
    e->data = (e->data & (TT_MOVE_MASK | TT_RESERVED_BIT)) | (uint32_t(tt->current_age) << TT_AGE_SHIFT);
}

void report_no_memory() {
    log_printf(LOG_CONSOLE | LOG_FILE, "info string Not enough memory to allocate transposition table.\n");
}

}  // namespace

TransTable::TransTable() : small_table{} {
    heap_table = nullptr;
    use_table(this, small_table, TT_SMALL_ENTRIES);
    tt_clear(this);
}

TransTable::~TransTable() { release_heap_table(this); }

bool tt_allocate(TransTable* tt, uint64_t megabytes) {
    if (megabytes < TT_MIN_MB) megabytes = TT_MIN_MB;
    uint64_t count = entries_for(megabytes);
    uint64_t memory = physical_memory();

    if (count != 0 && table_bytes(count) <= memory) {
        // Free first, so that a large table can be replaced by another large one.
        release_heap_table(tt);
        TransSlot* entries = obtain(count);
        if (entries) {
            tt->heap_table = entries;
            use_table(tt, entries, count);
            tt_clear(tt);
            return true;
        }
    }

    report_no_memory();
    if (!tt->heap_table) {
        // No table to keep: take the largest one that can be had, down to the small one.
        if (count == 0) count = uint64_t(1) << 58;
        while (count > TT_SMALL_ENTRIES && table_bytes(count) > memory) count >>= 1;
        for (; count > TT_SMALL_ENTRIES; count >>= 1) {
            TransSlot* entries = obtain(count);
            if (entries) {
                tt->heap_table = entries;
                use_table(tt, entries, count);
                break;
            }
        }
    }
    tt_clear(tt);
    return false;
}

void tt_free(TransTable* tt) { release_heap_table(tt); }

void tt_clear(TransTable* tt) {
    tt->current_age = 0;
    for (int i = 0; i < 16; i++) tt->age_distance[i] = (16 - i) & 15;
    tt->written_count = 1;
    // The first entry loses its lock and data (its bounds stay, as the lock no longer matches).
    TransSlot* first = &tt->entries[0];
    store_word(first->lock_word, uint64_t(bounds_check(load_word(first->bounds))) << 32);
}

void tt_erase(TransTable* tt) {
    std::memset(tt->entries, 0, table_bytes(tt->entry_count));
    tt_clear(tt);
}

void tt_new_search(TransTable* tt) {
    int age = (tt->current_age + 1) & 15;
    tt->current_age = age;
    for (int i = 0; i < 16; i++) tt->age_distance[i] = (age - i + 16) & 15;
    tt->written_count = 1;
}

TransEntry* tt_probe(TransTable* tt, uint64_t key, TransEntry* out) {
    TransSlot* bucket = tt_bucket(tt, key);
    uint32_t lock = tt_lock(key);
    for (int i = 0; i < TT_BUCKET_SIZE; i++) {
        TransEntry e = tt_read(&bucket[i]);
        if (e.lock != lock) continue;
        const uint32_t data = e.data;
        refresh_age(tt, &e);
        if (e.data != data) tt_write(&bucket[i], e);
        *out = e;
        return out;
    }
    return nullptr;
}

namespace {

// Scans the bucket of the key. Returns the matching slot and sets *hit, or else the slot
// to overwrite: the highest age_distance * 256 - depth, the earlier one on ties; *entry is
// the slot's entry as read.
TransSlot* find_slot(const TransTable* tt, uint64_t key, int* hit, TransEntry* entry) {
    TransSlot* bucket = tt_bucket(tt, key);
    uint32_t lock = tt_lock(key);
    TransSlot* victim = bucket;
    int victim_score = -SCORE_INF;  // below every score: the first slot is always taken first
    for (int i = 0; i < TT_BUCKET_SIZE; i++) {
        TransEntry e = tt_read(&bucket[i]);
        if (e.lock == lock) {
            *hit = 1;
            *entry = e;
            return &bucket[i];
        }
        int score = tt->age_distance[tt_entry_age(&e)] * 256 - e.depth;
        if (score > victim_score) {
            victim_score = score;
            victim = &bucket[i];
            *entry = e;
        }
    }
    *hit = 0;
    return victim;
}

// Gives the entry the current age, counting it as written in this search if it was not yet.
void mark_written(TransTable* tt, TransEntry* e) {
    if (tt_entry_age(e) != tt->current_age) count_written(tt);
    refresh_age(tt, e);
}

void overwrite(TransTable* tt, TransEntry* e, uint64_t key, Move move, int lower, int upper) {
    if (tt_entry_age(e) != tt->current_age) count_written(tt);
    e->lock = tt_lock(key);
    e->data = (move & TT_MOVE_MASK) | (e->data & TT_RESERVED_BIT) |
              (uint32_t(tt->current_age) << TT_AGE_SHIFT);
    e->lower = int16_t(lower);
    e->upper = int16_t(upper);
}

}  // namespace

void tt_store(TransTable* tt, uint64_t key, Move move, int depth, int lower, int upper) {
    int hit;
    TransEntry stored{};  // find_slot fills it (the compiler cannot see that it always does)
    TransEntry* e = &stored;
    TransSlot* slot = find_slot(tt, key, &hit, e);
    if (hit) {
        mark_written(tt, e);
        if (depth > e->depth) e->depth = uint8_t(depth);
        if (move != 0 && depth > e->move_depth) {
            e->move_depth = uint8_t(depth);
            e->data = (e->data & ~TT_MOVE_MASK) | (move & TT_MOVE_MASK);
        }
        if (upper < SCORE_INF && depth >= e->upper_depth) {
            e->upper = int16_t(upper);
            e->upper_depth = uint8_t(depth);
        }
        if (lower > -SCORE_INF && depth >= e->lower_depth) {
            e->lower = int16_t(lower);
            e->lower_depth = uint8_t(depth);
        }
        tt_write(slot, stored);
        return;
    }
    overwrite(tt, e, key, move, lower, upper);
    e->depth = uint8_t(depth);
    e->move_depth = move != 0 ? uint8_t(depth) : 0;
    e->lower_depth = lower > -SCORE_INF ? uint8_t(depth) : 0;
    e->upper_depth = upper < SCORE_INF ? uint8_t(depth) : 0;
    tt_write(slot, stored);
}

void tt_store_quiescence(TransTable* tt, uint64_t key, Move move, int lower, int upper) {
    int hit;
    TransEntry stored{};  // find_slot fills it
    TransEntry* e = &stored;
    TransSlot* slot = find_slot(tt, key, &hit, e);
    if (hit) {
        // Only bounds of depth 0 are replaced: deeper results always win over quiescence.
        mark_written(tt, e);
        if (upper < SCORE_INF && e->upper_depth == 0) e->upper = int16_t(upper);
        if (lower > -SCORE_INF && e->lower_depth == 0) e->lower = int16_t(lower);
        tt_write(slot, stored);
        return;
    }
    overwrite(tt, e, key, move, lower, upper);
    e->depth = 0;
    e->move_depth = 0;
    e->lower_depth = 0;
    e->upper_depth = 0;
    tt_write(slot, stored);
}

void tt_store_pv(SearchThread* t, const PvLine* pv, int depth) {
    // Offers each move of the line to the position it is played from, one depth less per ply.
    int room = LINE_CAPACITY - t->line.made;
    int length = pv->length < 0 ? 0 : (pv->length > MAX_PLY + 1 ? MAX_PLY + 1 : pv->length);
    if (length > room) length = room;
    int made = 0;
    for (; made < length && pv->moves[made] != 0; made++) {
        tt_store(t->tt, t->pos.key, pv->moves[made], depth, -SCORE_INF, SCORE_INF);
        do_move(t, pv->moves[made]);
        if (depth > 0) depth--;
    }
    while (made > 0) {
        made--;
        undo_move(t, pv->moves[made]);
    }
}

int tt_hashfull(TransTable* tt) {
    return int(uint64_t(std::atomic_ref<uint32_t>(tt->written_count).load(std::memory_order_relaxed)) * 1000 /
               tt->entry_count);
}

bool tt_stored_lock(void* table, uint64_t key, uint32_t* lock) {
    TransTable* tt = static_cast<TransTable*>(table);
    TransEntry stored;
    const TransEntry* entry = tt_probe(tt, key, &stored);
    if (!entry) return false;
    *lock = entry->lock;
    return true;
}
