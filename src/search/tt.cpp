#include "search/tt.h"

#include "board/makemove.h"
#include "util/log.h"
#include "util/memory.h"

namespace {

// The table used when no heap table could be had, so that a probe always finds memory.
constexpr uint64_t SMALL_TABLE_ENTRIES = 1024;
TransEntry small_table[SMALL_TABLE_ENTRIES + TT_BUCKET_SIZE - 1];

// The heap table, or null while the small static table is in use.
TransEntry* heap_table = nullptr;

void use_table(TransEntry* entries, uint64_t entry_count) {
    trans_table.entries = entries;
    trans_table.entry_count = entry_count;
    trans_table.index_mask = entry_count - 1;
}

void release_heap_table() {
    large_table_free(heap_table);
    heap_table = nullptr;
    use_table(small_table, SMALL_TABLE_ENTRIES);
}

uint64_t table_bytes(uint64_t entry_count) {
    return (entry_count + TT_BUCKET_SIZE - 1) * sizeof(TransEntry);
}

// Zero-filled, already mapped storage for entry_count entries and the spare entries behind the
// last index.
TransEntry* obtain(uint64_t entry_count) {
    return static_cast<TransEntry*>(large_table_alloc(table_bytes(entry_count)));
}

// Largest power of two n with n * 16 <= megabytes * 2^20, or 0 when that is beyond any
// 64-bit byte count.
uint64_t entries_for(uint64_t megabytes) {
    int exponent = 63 - __builtin_clzll(megabytes) + 16;  // megabytes >= 16 here
    if (exponent > 58) return 0;
    return uint64_t(1) << exponent;
}

void report_no_memory() {
    log_printf(LOG_CONSOLE | LOG_FILE, "info string Not enough memory to allocate transposition table.\n");
}

}  // namespace

TransTable trans_table = {small_table, SMALL_TABLE_ENTRIES, SMALL_TABLE_ENTRIES - 1, 0,
                          {0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 1};

void tt_allocate(uint64_t megabytes) {
    if (megabytes < 16) megabytes = 16;
    uint64_t count = entries_for(megabytes);
    uint64_t memory = physical_memory();

    if (count != 0 && table_bytes(count) <= memory) {
        // Free first, so that a large table can be replaced by another large one.
        release_heap_table();
        TransEntry* entries = obtain(count);
        if (entries) {
            heap_table = entries;
            use_table(entries, count);
            tt_clear();
            return;
        }
    }

    report_no_memory();
    if (!heap_table) {
        // No table to keep: take the largest one that can be had, down to the small one.
        if (count == 0) count = uint64_t(1) << 58;
        while (count > SMALL_TABLE_ENTRIES && table_bytes(count) > memory) count >>= 1;
        for (; count > SMALL_TABLE_ENTRIES; count >>= 1) {
            TransEntry* entries = obtain(count);
            if (entries) {
                heap_table = entries;
                use_table(entries, count);
                break;
            }
        }
    }
    tt_clear();
}

void tt_free() { release_heap_table(); }

void tt_clear() {
    trans_table.current_age = 0;
    for (int i = 0; i < 16; i++) trans_table.age_distance[i] = (16 - i) & 15;
    trans_table.written_count = 1;
    trans_table.entries[0].lock = 0;
    trans_table.entries[0].data = 0;
}

void tt_new_search() {
    int age = (trans_table.current_age + 1) & 15;
    trans_table.current_age = age;
    for (int i = 0; i < 16; i++) trans_table.age_distance[i] = (age - i + 16) & 15;
    trans_table.written_count = 1;
}

TransEntry* tt_probe(uint64_t key) {
    TransEntry* bucket = tt_bucket(key);
    uint32_t lock = tt_lock(key);
    for (int i = 0; i < TT_BUCKET_SIZE; i++) {
        if (bucket[i].lock == lock) {
            tt_refresh_age(&bucket[i]);
            return &bucket[i];
        }
    }
    return nullptr;
}

namespace {

// Scans the bucket of the key. Returns the matching entry and sets *hit, or else the entry
// to overwrite: the highest age_distance * 256 - depth, the earlier one on ties.
TransEntry* find_slot(uint64_t key, int* hit) {
    TransEntry* bucket = tt_bucket(key);
    uint32_t lock = tt_lock(key);
    TransEntry* victim = bucket;
    int victim_score = -SCORE_INF;
    for (int i = 0; i < TT_BUCKET_SIZE; i++) {
        TransEntry* e = &bucket[i];
        if (e->lock == lock) {
            *hit = 1;
            return e;
        }
        int score = trans_table.age_distance[tt_entry_age(e)] * 256 - e->depth;
        if (score > victim_score) {
            victim_score = score;
            victim = e;
        }
    }
    *hit = 0;
    return victim;
}

// Gives the entry the current age, counting it as written in this search if it was not yet.
void mark_written(TransEntry* e) {
    if (tt_entry_age(e) != trans_table.current_age) trans_table.written_count++;
    tt_refresh_age(e);
}

void overwrite(TransEntry* e, uint64_t key, Move move, int lower, int upper) {
    if (tt_entry_age(e) != trans_table.current_age) trans_table.written_count++;
    e->lock = tt_lock(key);
    e->data = (move & TT_MOVE_MASK) | (e->data & TT_RESERVED_BIT) |
              (uint32_t(trans_table.current_age) << TT_AGE_SHIFT);
    e->lower = int16_t(lower);
    e->upper = int16_t(upper);
}

}  // namespace

void tt_store(uint64_t key, Move move, int depth, int lower, int upper) {
    int hit;
    TransEntry* e = find_slot(key, &hit);
    if (hit) {
        mark_written(e);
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
        return;
    }
    overwrite(e, key, move, lower, upper);
    e->depth = uint8_t(depth);
    e->move_depth = move != 0 ? uint8_t(depth) : 0;
    e->lower_depth = lower > -SCORE_INF ? uint8_t(depth) : 0;
    e->upper_depth = upper < SCORE_INF ? uint8_t(depth) : 0;
}

void tt_store_quiescence(uint64_t key, Move move, int lower, int upper) {
    int hit;
    TransEntry* e = find_slot(key, &hit);
    if (hit) {
        // Only bounds of depth 0 are replaced: deeper results always win over quiescence.
        mark_written(e);
        if (upper < SCORE_INF && e->upper_depth == 0) e->upper = int16_t(upper);
        if (lower > -SCORE_INF && e->lower_depth == 0) e->lower = int16_t(lower);
        return;
    }
    overwrite(e, key, move, lower, upper);
    e->depth = 0;
    e->move_depth = 0;
    e->lower_depth = 0;
    e->upper_depth = 0;
}

void tt_store_pv(Position* pos, const PvLine* pv, int depth) {
    // Offers each move of the line to the position it is played from, one depth less per ply.
    UndoRecord undo[MAX_PLY + 1];
    int length = pv->length < 0 ? 0 : (pv->length > MAX_PLY + 1 ? MAX_PLY + 1 : pv->length);
    int made = 0;
    for (int n = 0; n < length && pv->moves[n] != 0; n++) {
        tt_store(pos->key, pv->moves[n], depth, -SCORE_INF, SCORE_INF);
        make_move(pos, &undo[made++], pv->moves[n]);
        if (depth > 0) depth--;
    }
    while (made > 0) unmake_move(pos, &undo[--made]);
}

int tt_hashfull() {
    return int(uint64_t(trans_table.written_count) * 1000 / trans_table.entry_count);
}

bool tt_stored_lock(uint64_t key, uint32_t* lock) {
    const TransEntry* entry = tt_probe(key);
    if (!entry) return false;
    *lock = entry->lock;
    return true;
}
