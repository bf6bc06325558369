// Transposition table: sizes, probes, the store rules for bounds, depths and moves, the
// replacement order within a bucket, the fill count and the clear.
#include <gtest/gtest.h>

#include <string>

#include <cstddef>
#include <cstring>

#include "board/bitboard.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/psq.h"
#include "search/stats.h"
#include "search/thread.h"
#include "search/tt.h"

namespace {

// The table of these tests.
TransTable test_table;

// A key whose bucket starts at the given index and whose lock is the given value.
uint64_t key_at(uint32_t index, uint32_t lock) { return (uint64_t(lock) << 32) | index; }

const Move MOVE_A = make_move_word(E2, E4, PAWN, 0, 0, MOVE_DOUBLE_PUSH);
const Move MOVE_B = make_move_word(G1, F3, KNIGHT);
const Move MOVE_C = make_move_word(D7, D8, PAWN, 0, QUEEN, MOVE_PROMOTION);

// The entry in slot i of the table, as a probe would decode it.
TransEntry entry_at(uint64_t i) { return tt_read(&test_table.entries[i]); }

// tt_probe into a copy of this file's own: the copy, or null on a miss.
TransEntry* probe(uint64_t key) {
    static TransEntry copy;
    return tt_probe(&test_table, key, &copy);
}

// The slot of the key's bucket that holds its entry, or null.
TransSlot* slot_of(uint64_t key) {
    TransSlot* bucket = tt_bucket(&test_table, key);
    for (int i = 0; i < TT_BUCKET_SIZE; i++)
        if (tt_read(&bucket[i]).lock == tt_lock(key)) return &bucket[i];
    return nullptr;
}

class TransTableTest : public ::testing::Test {
protected:
    void SetUp() override { tt_allocate(&test_table, 16); }
};

TEST(TransTableSize, EntryCountFromMegabytes) {
    struct Case {
        uint64_t megabytes;
        uint64_t entries;
    };
    const Case cases[] = {
        {0, 1u << 20},  {1, 1u << 20},  {15, 1u << 20}, {16, 1u << 20},
        {32, 1u << 21}, {48, 1u << 21}, {100, 1u << 22},
    };
    for (const Case& c : cases) {
        tt_allocate(&test_table, c.megabytes);
        EXPECT_EQ(test_table.entry_count, c.entries) << c.megabytes << " MB";
        EXPECT_EQ(test_table.index_mask, c.entries - 1);
        EXPECT_EQ(test_table.current_age, 0);
        EXPECT_EQ(test_table.written_count, 1u);
        // Every entry of a new table, the spare ones behind the last index included, is zero.
        for (uint64_t i : {uint64_t(0), c.entries - 1, c.entries + 2}) {
            const TransEntry e = entry_at(i);
            EXPECT_EQ(e.lock | e.data | uint32_t(e.depth) | uint32_t(e.upper_depth), 0u);
        }
    }
}

TEST(TransTableSize, ImpossibleSizeKeepsTheWorkingTable) {
    tt_allocate(&test_table, 32);
    tt_store(&test_table, key_at(7, 0xABCD), MOVE_A, 9, 10, 20);
    TransSlot* before = test_table.entries;
    for (uint64_t megabytes : {uint64_t(1000000), uint64_t(int64_t(-1)), uint64_t(1) << 50}) {
        testing::internal::CaptureStdout();
        tt_allocate(&test_table, megabytes);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "info string Not enough memory to allocate transposition table.\n") << megabytes;
        EXPECT_EQ(test_table.entries, before);
        EXPECT_EQ(test_table.entry_count, uint64_t(1) << 21);
        EXPECT_EQ(test_table.current_age, 0);
        TransEntry* e = probe(key_at(7, 0xABCD));
        ASSERT_NE(e, nullptr) << "the kept table keeps its entries";
        EXPECT_EQ(tt_entry_move(e), MOVE_A);
    }
    // A later sensible size is granted again.
    tt_allocate(&test_table, 16);
    EXPECT_EQ(test_table.entry_count, uint64_t(1) << 20);
}

TEST(TransTableSize, FreedTableLeavesASmallWorkingOne) {
    tt_allocate(&test_table, 16);
    tt_free(&test_table);
    ASSERT_NE(test_table.entries, nullptr);
    uint64_t last = test_table.index_mask;
    tt_store(&test_table, key_at(uint32_t(last), 0x1234), MOVE_B, 3, -5, 5);
    TransEntry* e = probe(key_at(uint32_t(last), 0x1234));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->lower, -5);
    tt_allocate(&test_table, 16);
    EXPECT_EQ(test_table.entry_count, uint64_t(1) << 20);
}

TEST_F(TransTableTest, MissStoreWritesEverythingAndProbeFindsIt) {
    struct Case {
        Move move;
        int depth, lower, upper;
        int move_depth, lower_depth, upper_depth;
    };
    const Case cases[] = {
        {MOVE_A, 7, 30, 30, 7, 7, 7},
        {0, 7, 30, SCORE_INF, 0, 7, 0},
        {MOVE_B, 5, -SCORE_INF, -12, 5, 0, 5},
        {MOVE_C, 0, -SCORE_INF, SCORE_INF, 0, 0, 0},
    };
    uint32_t index = 100;
    for (const Case& c : cases) {
        uint64_t key = key_at(index, 0x5000 + index);
        EXPECT_EQ(probe(key), nullptr);
        tt_store(&test_table, key, c.move, c.depth, c.lower, c.upper);
        TransEntry* e = probe(key);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(slot_of(key), &test_table.entries[index]);
        EXPECT_EQ(e->lock, 0x5000 + index);
        EXPECT_EQ(tt_entry_move(e), c.move);
        EXPECT_EQ(tt_entry_age(e), test_table.current_age);
        EXPECT_EQ(e->depth, c.depth);
        EXPECT_EQ(e->lower, c.lower);
        EXPECT_EQ(e->upper, c.upper);
        EXPECT_EQ(e->move_depth, c.move_depth);
        EXPECT_EQ(e->lower_depth, c.lower_depth);
        EXPECT_EQ(e->upper_depth, c.upper_depth);
        index += 10;
    }
}

TEST_F(TransTableTest, HitStoreFollowsTheDepthRules) {
    struct Case {
        const char* what;
        Move move;
        int depth, lower, upper;
        // expected after the store over the base entry (move A, depth 6, bounds [10, 40] at 6)
        Move move_after;
        int depth_after, lower_after, lower_depth_after, upper_after, upper_depth_after;
    };
    const Case cases[] = {
        {"no bounds, shallower: nothing but the age", MOVE_B, 3, -SCORE_INF, SCORE_INF, MOVE_A, 6, 10, 6, 40, 6},
        {"no bounds, deeper: depth and move", MOVE_B, 8, -SCORE_INF, SCORE_INF, MOVE_B, 8, 10, 6, 40, 6},
        {"equal depth does not replace the move", MOVE_B, 6, -SCORE_INF, SCORE_INF, MOVE_A, 6, 10, 6, 40, 6},
        {"deeper store without a move keeps it", 0, 9, -SCORE_INF, SCORE_INF, MOVE_A, 9, 10, 6, 40, 6},
        {"shallower lower bound is ignored", 0, 5, 25, SCORE_INF, MOVE_A, 6, 10, 6, 40, 6},
        {"equal-depth lower bound replaces", 0, 6, 25, SCORE_INF, MOVE_A, 6, 25, 6, 40, 6},
        {"deeper lower bound replaces", 0, 7, -3, SCORE_INF, MOVE_A, 7, -3, 7, 40, 6},
        {"shallower upper bound is ignored", 0, 2, -SCORE_INF, 15, MOVE_A, 6, 10, 6, 40, 6},
        {"equal-depth upper bound replaces", 0, 6, -SCORE_INF, 15, MOVE_A, 6, 10, 6, 15, 6},
        {"exact score at depth 11", MOVE_C, 11, 33, 33, MOVE_C, 11, 33, 11, 33, 11},
    };
    uint32_t index = 500;
    for (const Case& c : cases) {
        uint64_t key = key_at(index, 0x777);
        tt_store(&test_table, key, MOVE_A, 6, 10, 40);
        tt_store(&test_table, key, c.move, c.depth, c.lower, c.upper);
        const TransEntry e = entry_at(index);
        EXPECT_EQ(tt_entry_move(&e), c.move_after) << c.what;
        EXPECT_EQ(e.depth, c.depth_after) << c.what;
        EXPECT_EQ(e.lower, c.lower_after) << c.what;
        EXPECT_EQ(e.lower_depth, c.lower_depth_after) << c.what;
        EXPECT_EQ(e.upper, c.upper_after) << c.what;
        EXPECT_EQ(e.upper_depth, c.upper_depth_after) << c.what;
        EXPECT_EQ(e.move_depth, c.move_after == MOVE_A ? 6 : c.depth) << c.what;
        // The hit is found in place: nothing else in the bucket was written.
        EXPECT_EQ(entry_at(index + 1).lock, 0u) << c.what;
        index += 8;
    }
}

TEST_F(TransTableTest, MissReplacesTheShallowestOfTheCurrentAge) {
    const uint32_t index = 2000;
    const int depths[4] = {9, 4, 12, 4};
    for (int i = 0; i < 4; i++) tt_store(&test_table, key_at(index, 0x100 + i), MOVE_A, depths[i], 1, 1);
    for (int i = 0; i < 4; i++) ASSERT_EQ(entry_at(index + i).lock, uint32_t(0x100 + i));
    // Entries 1 and 3 share the smallest depth: the earlier one goes.
    tt_store(&test_table, key_at(index, 0x200), MOVE_B, 20, 2, 2);
    EXPECT_EQ(entry_at(index + 1).lock, 0x200u);
    EXPECT_EQ(entry_at(index + 3).lock, 0x103u);
    tt_store(&test_table, key_at(index, 0x201), MOVE_B, 20, 2, 2);
    EXPECT_EQ(entry_at(index + 3).lock, 0x201u);
}

TEST_F(TransTableTest, OlderSearchesAreReplacedFirstWhateverTheDepth) {
    const uint32_t index = 3000;
    tt_new_search(&test_table);
    tt_store(&test_table, key_at(index, 0xA), MOVE_A, 250, 1, 1);  // deep, two searches old below
    tt_new_search(&test_table);
    for (uint32_t lock : {0xBu, 0xCu, 0xDu}) tt_store(&test_table, key_at(index, lock), MOVE_A, 1, 1, 1);
    ASSERT_EQ(entry_at(index).lock, 0xAu);
    tt_new_search(&test_table);
    const TransEntry old = entry_at(index);
    EXPECT_EQ(test_table.age_distance[tt_entry_age(&old)], 2);
    tt_store(&test_table, key_at(index, 0xE), MOVE_B, 1, 1, 1);
    EXPECT_EQ(entry_at(index).lock, 0xEu);
    for (int i = 1; i < 4; i++) EXPECT_EQ(entry_at(index + i).lock, 0xBu + i - 1);
    // Among the entries of the previous search the shallowest goes, before any current one.
    tt_store(&test_table, key_at(index, 0xF), MOVE_B, 1, 1, 1);
    EXPECT_EQ(entry_at(index + 1).lock, 0xFu);
}

TEST_F(TransTableTest, BucketsOverlapAndTheLastOnesUseTheSpareEntries) {
    // Index 10 and index 11 share three entries: the key of index 11 is found from index 10's
    // bucket only if it lies in the shared part.
    tt_store(&test_table, key_at(11, 0x42), MOVE_A, 3, 1, 1);
    ASSERT_NE(probe(key_at(10, 0x42)), nullptr);
    EXPECT_EQ(slot_of(key_at(10, 0x42)), &test_table.entries[11]);
    EXPECT_EQ(probe(key_at(12, 0x42)), nullptr);

    uint32_t last = uint32_t(test_table.index_mask);
    for (uint32_t lock = 1; lock <= 4; lock++) tt_store(&test_table, key_at(last, lock), MOVE_B, int(lock), 0, 0);
    for (uint32_t lock = 1; lock <= 4; lock++) {
        TransEntry* e = probe(key_at(last, lock));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(slot_of(key_at(last, lock)) - test_table.entries, int64_t(last) + lock - 1);
    }
    // The index wraps by the mask, never into the spare entries.
    EXPECT_EQ(tt_bucket(&test_table, key_at(last + 1, 9)), test_table.entries);
}

TEST_F(TransTableTest, OverwriteKeepsTheReservedBit) {
    const uint32_t index = 4000;
    TransEntry e = entry_at(index);
    e.data = TT_RESERVED_BIT;
    e.depth = 0;
    tt_write(&test_table.entries[index], e);
    tt_store(&test_table, key_at(index, 0x99), MOVE_C, 4, 1, 1);
    EXPECT_EQ(entry_at(index).data, MOVE_C | TT_RESERVED_BIT);
    tt_store_quiescence(&test_table, key_at(index, 0x98), MOVE_A, 1, 1);
    EXPECT_EQ(entry_at(index + 1).data & TT_RESERVED_BIT, 0u);
}

TEST_F(TransTableTest, QuiescenceStoreNeverTouchesDeeperResults) {
    const uint32_t index = 5000;
    uint64_t key = key_at(index, 0x31);
    tt_store(&test_table, key, MOVE_A, 5, 10, SCORE_INF);  // lower bound at depth 5, no upper bound
    tt_store_quiescence(&test_table, key, MOVE_B, 50, 60);
    TransEntry e = entry_at(index);
    EXPECT_EQ(tt_entry_move(&e), MOVE_A);
    EXPECT_EQ(e.depth, 5);
    EXPECT_EQ(e.lower, 10);
    EXPECT_EQ(e.lower_depth, 5);
    EXPECT_EQ(e.upper, 60);  // there was no upper bound: the depth-0 one is taken
    EXPECT_EQ(e.upper_depth, 0);
    tt_store_quiescence(&test_table, key, 0, -SCORE_INF, 55);
    e = entry_at(index);
    EXPECT_EQ(e.upper, 55);
    EXPECT_EQ(e.lower, 10);

    // A miss writes the bounds, sentinels included, with all depths 0.
    uint64_t fresh = key_at(index + 100, 0x32);
    tt_store_quiescence(&test_table, fresh, MOVE_C, -SCORE_INF, 70);
    TransEntry f = entry_at(index + 100);
    EXPECT_EQ(f.lock, 0x32u);
    EXPECT_EQ(tt_entry_move(&f), MOVE_C);
    EXPECT_EQ(f.lower, -SCORE_INF);
    EXPECT_EQ(f.upper, 70);
    EXPECT_EQ(f.depth | f.move_depth | f.lower_depth | f.upper_depth, 0);
    // A later search at depth 1 takes over both bounds and the move.
    tt_store(&test_table, fresh, MOVE_B, 1, 20, 20);
    f = entry_at(index + 100);
    EXPECT_EQ(tt_entry_move(&f), MOVE_B);
    EXPECT_EQ(f.lower, 20);
    EXPECT_EQ(f.upper, 20);
}

TEST_F(TransTableTest, HashfullCountsEntriesNewToThisSearch) {
    tt_new_search(&test_table);
    EXPECT_EQ(test_table.written_count, 1u);
    EXPECT_EQ(tt_hashfull(&test_table), 0);
    // 2^20 entries: 1049 new entries make hashfull 1 (1050 * 1000 / 2^20).
    for (uint32_t i = 0; i < 1049; i++) tt_store(&test_table, key_at(i * 4, 0x600 + i), MOVE_A, 2, 1, 1);
    EXPECT_EQ(test_table.written_count, 1050u);
    EXPECT_EQ(tt_hashfull(&test_table), 1);
    // Storing again into the same entries in the same search counts nothing.
    tt_store(&test_table, key_at(0, 0x600), MOVE_A, 4, 1, 1);
    tt_store_quiescence(&test_table, key_at(4, 0x601), MOVE_A, 1, 1);
    EXPECT_EQ(test_table.written_count, 1050u);

    // Next search: a probe hit makes an old entry current without counting it, so a store
    // after it is not counted either; a store to an untouched old entry is.
    tt_new_search(&test_table);
    EXPECT_EQ(tt_hashfull(&test_table), 0);
    TransEntry* e = probe(key_at(8, 0x602));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(tt_entry_age(e), test_table.current_age);
    EXPECT_EQ(test_table.written_count, 1u);
    tt_store(&test_table, key_at(8, 0x602), MOVE_B, 6, 1, 1);
    EXPECT_EQ(test_table.written_count, 1u);
    tt_store(&test_table, key_at(12, 0x603), MOVE_B, 6, 1, 1);
    EXPECT_EQ(test_table.written_count, 2u);
}

TEST_F(TransTableTest, AgesWrapAfterSixteenSearches) {
    for (int n = 1; n <= 17; n++) {
        tt_new_search(&test_table);
        EXPECT_EQ(test_table.current_age, n % 16);
        for (int a = 0; a < 16; a++)
            EXPECT_EQ(test_table.age_distance[a], ((n % 16) - a + 16) % 16);
    }
}

TEST_F(TransTableTest, ClearKeepsEveryEntryButTheFirst) {
    tt_new_search(&test_table);
    tt_new_search(&test_table);
    tt_store(&test_table, key_at(0, 0x70), MOVE_A, 5, 1, 1);
    tt_store(&test_table, key_at(1, 0x71), MOVE_B, 5, 1, 1);
    tt_store(&test_table, key_at(900, 0x72), MOVE_C, 5, 1, 1);
    tt_clear(&test_table);
    EXPECT_EQ(test_table.current_age, 0);
    EXPECT_EQ(test_table.written_count, 1u);
    for (int a = 0; a < 16; a++) EXPECT_EQ(test_table.age_distance[a], (16 - a) % 16);
    EXPECT_EQ(probe(key_at(0, 0x70)), nullptr);
    EXPECT_EQ(entry_at(0).lock | entry_at(0).data, 0u);
    TransEntry* kept = probe(key_at(1, 0x71));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(tt_entry_move(kept), MOVE_B);
    EXPECT_EQ(tt_entry_age(kept), 0);
    ASSERT_NE(probe(key_at(900, 0x72)), nullptr);
}

// Two threads that store into one slot at once may leave the lock word of one write beside the
// bounds word of the other: such a slot must not match either key.
TEST_F(TransTableTest, TornSlotReadsAsAMiss) {
    const uint32_t index = 6000;
    const uint64_t first = key_at(index, 0x1111), second = key_at(index, 0x2222);
    tt_store(&test_table, first, MOVE_A, 7, 10, 10);
    const TransSlot written_first = test_table.entries[index];
    tt_allocate(&test_table, 16);
    tt_store(&test_table, second, MOVE_B, 3, -SCORE_INF, 40);
    const TransSlot written_second = test_table.entries[index];
    ASSERT_NE(written_first.bounds, written_second.bounds);

    TransSlot torn = {written_first.lock_word, written_second.bounds};
    test_table.entries[index] = torn;
    EXPECT_EQ(probe(first), nullptr);
    EXPECT_EQ(probe(second), nullptr);
    torn = {written_second.lock_word, written_first.bounds};
    test_table.entries[index] = torn;
    EXPECT_EQ(probe(first), nullptr);
    EXPECT_EQ(probe(second), nullptr);
    // Whole slots are found again.
    test_table.entries[index] = written_first;
    ASSERT_NE(probe(first), nullptr);
    EXPECT_EQ(probe(first)->lower, 10);
}

TEST_F(TransTableTest, PrincipalVariationIsOfferedAlongTheLine) {
    static const bool built = (init_tables(), init_search_tables(), psq_init(), true);
    (void)built;
    Position pos;
    std::memset(&pos, 0, sizeof pos);
    ASSERT_EQ(read_fen(&pos, START_FEN), 1);
    // 1. e4 e5 2. Nf3 Nc6 3. Bb5
    PvLine line{};
    const Move moves[5] = {make_move_word(E2, E4, PAWN, 0, 0, MOVE_DOUBLE_PUSH),
                           make_move_word(E7, E5, PAWN, 0, 0, MOVE_DOUBLE_PUSH), make_move_word(G1, F3, KNIGHT),
                           make_move_word(B8, C6, KNIGHT), make_move_word(F1, B5, BISHOP)};
    for (int i = 0; i < 5; i++) line.moves[i] = moves[i];
    line.length = 5;

    // Keys along the line; the third position already holds a deeper move of its own.
    uint64_t keys[5];
    UndoRecord undo[5];
    for (int i = 0; i < 5; i++) {
        keys[i] = pos.key;
        make_move(&pos, &undo[i], line.moves[i]);
    }
    for (int i = 4; i >= 0; i--) unmake_move(&pos, &undo[i]);
    const Move deeper = make_move_word(B1, C3, KNIGHT);
    tt_store(&test_table, keys[2], deeper, 6, -SCORE_INF, SCORE_INF);

    // The line is walked on a search thread's position.
    static SearchThread thread;  // too large for the stack
    thread.tt = &test_table;
    thread.pos = pos;
    thread.line.made = 0;
    const Position before = pos;
    tt_store_pv(&thread, &line, 2);
    // The position comes back unchanged (the key history beyond its count is scratch space), and
    // every step along the line has been taken back.
    const Position& after = thread.pos;
    EXPECT_EQ(std::memcmp(&after, &before, offsetof(Position, key_history)), 0);
    EXPECT_EQ(std::memcmp(after.key_history, before.key_history, (after.key_count + 1) * sizeof(uint64_t)), 0);
    EXPECT_EQ(thread.line.made, 0);
    const Move want_move[5] = {line.moves[0], line.moves[1], deeper, line.moves[3], line.moves[4]};
    const int want_depth[5] = {2, 1, 6, 0, 0};
    for (int i = 0; i < 5; i++) {
        TransEntry* e = probe(keys[i]);
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(tt_entry_move(e), want_move[i]) << i;
        EXPECT_EQ(e->depth, want_depth[i]) << i;
        EXPECT_EQ(e->lower_depth | e->upper_depth, 0) << "only the move is offered";
    }
    // A zero word ends the line.
    tt_allocate(&test_table, 16);
    line.moves[2] = 0;
    tt_store_pv(&thread, &line, 9);
    EXPECT_NE(probe(keys[1]), nullptr);
    EXPECT_EQ(probe(keys[2]), nullptr);
    EXPECT_EQ(probe(keys[3]), nullptr);
}

}  // namespace
