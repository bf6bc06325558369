/*
 * Tests the move-ordering statistics, the late-move reduction tables and the principal-variation
 * helpers of the search. The fixture holds one MoveOrdering, cleared before each test;
 * record_cutoff and gain_update write into it and the tests read its arrays directly. History and
 * gain entries are indexed by side, then by piece * 64 + destination square, while killers and
 * static evaluations are indexed by ply. The reduction tables live in the shared parameter set,
 * outside the fixture, and must be built once before any of them is read.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "board/bitboard.h"
#include "search/param_set.h"
#include "search/state.h"
#include "search/stats.h"

namespace {

class StatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The comma expression runs both initialisers in order and yields true. Being a
        // function-local static, it does so once per process, at the first fixture test.
        static const bool built = (init_tables(), init_search_tables(), true);
        (void)built;
        clear_move_ordering(&o);
    }
    MoveOrdering o{};
};

const Move QUIET_A = make_move_word(G1, F3, KNIGHT);
const Move QUIET_B = make_move_word(E2, E4, PAWN, 0, 0, MOVE_DOUBLE_PUSH);
const Move QUIET_C = make_move_word(D1, H5, QUEEN);

// The depth is the last argument: 10 * 10 = 100 for White, then 4 * 4 = 16 for Black. White's
// entry is read again to show that the sides do not share counters.
TEST_F(StatsTest, CutoffAddsDepthSquared) {
    record_cutoff(&o, WHITE, 3, QUIET_A, 10);
    EXPECT_EQ(o.history[WHITE][KNIGHT * 64 + F3], 100);
    record_cutoff(&o, BLACK, 3, QUIET_A, 4);
    EXPECT_EQ(o.history[BLACK][KNIGHT * 64 + F3], 16);
    EXPECT_EQ(o.history[WHITE][KNIGHT * 64 + F3], 100);
}

TEST_F(StatsTest, HistoryHalvesBothSidesRoundingUp) {
    // Adding 10 * 10 brings this entry to 32500, which halves the whole history, the other side
    // included. Rounding up keeps a nonzero entry alive: 1 stays 1 and 7 becomes 4, while 0 stays
    // 0.
    o.history[WHITE][KNIGHT * 64 + F3] = 32400;
    o.history[BLACK][5] = 1;
    o.history[BLACK][6] = 7;
    o.history[WHITE][7] = 0;
    record_cutoff(&o, WHITE, 0, QUIET_A, 10);  // 32500 reaches the limit
    EXPECT_EQ(o.history[WHITE][KNIGHT * 64 + F3], 16250);
    EXPECT_EQ(o.history[BLACK][5], 1);
    EXPECT_EQ(o.history[BLACK][6], 4);
    EXPECT_EQ(o.history[WHITE][7], 0);

    o.history[WHITE][KNIGHT * 64 + F3] = 32398;
    record_cutoff(&o, WHITE, 0, QUIET_A, 1);  // 32399 stays below the limit
    EXPECT_EQ(o.history[WHITE][KNIGHT * 64 + F3], 32399);
    // Still 4, so no second halving took place.
    EXPECT_EQ(o.history[BLACK][6], 4);
}

TEST_F(StatsTest, KillersShiftPerPly) {
    record_cutoff(&o, WHITE, 5, QUIET_A, 2);
    record_cutoff(&o, WHITE, 5, QUIET_B, 2);
    EXPECT_EQ(o.first_killer[5], QUIET_B);
    EXPECT_EQ(o.second_killer[5], QUIET_A);
    record_cutoff(&o, WHITE, 5, QUIET_B, 2);  // already first: nothing changes
    EXPECT_EQ(o.first_killer[5], QUIET_B);
    EXPECT_EQ(o.second_killer[5], QUIET_A);
    record_cutoff(&o, WHITE, 5, QUIET_A, 2);  // the second killer moves up
    EXPECT_EQ(o.first_killer[5], QUIET_A);
    EXPECT_EQ(o.second_killer[5], QUIET_B);
    record_cutoff(&o, WHITE, 5, QUIET_C, 2);
    EXPECT_EQ(o.first_killer[5], QUIET_C);
    EXPECT_EQ(o.second_killer[5], QUIET_A);
    EXPECT_EQ(o.first_killer[4], 0u);
    EXPECT_EQ(o.first_killer[6], 0u);
    // A ply outside the killer tables updates the history only.
    record_cutoff(&o, WHITE, MAX_PLY, QUIET_B, 1);
    // A negative ply would index before the killer arrays, so it has to be refused just like
    // MAX_PLY.
    record_cutoff(&o, WHITE, -1, QUIET_B, 1);
    // QUIET_B was recorded twice at depth 2 and twice at depth 1, giving 10. The repeat that left
    // the killers unchanged therefore still counted in the history.
    EXPECT_EQ(o.history[WHITE][PAWN * 64 + E4], 2 * 4 + 2 * 1);
}

// White's quiet move took the node value from 30 (for White, before the move) to -50
// (for Black, after it): a gain of 20 for White.
TEST_F(StatsTest, GainUpdate) {
    Position pos{};
    pos.ply = 4;
    // The side to move is the opponent of the side that made last_move, so the gain is credited to
    // White.
    pos.side = BLACK;
    pos.last_move = QUIET_A;
    o.static_eval[3] = 30;
    o.static_eval[4] = -50;
    int& entry = o.gain[WHITE][KNIGHT * 64 + F3];

    struct Case { int before, after; };
    // With a gain of 20, a smaller entry is raised to it (12 to 20), a larger one decays by one
    // (35 to 34), and an equal one stays.
    const Case cases[] = {{35, 34}, {12, 20}, {20, 20}};
    for (const Case& c : cases) {
        entry = c.before;
        gain_update(&o, &pos);
        EXPECT_EQ(entry, c.after) << c.before;
    }

    // No update after a capture, a promotion, a null move or a missing evaluation.
    const Move skipped[] = {make_move_word(G1, F3, KNIGHT, PAWN), make_move_word(G7, G8, PAWN, 0, QUEEN, MOVE_PROMOTION), 0};
    // 35 lies above the gain of 20, so an ordinary update of this entry would show as 34.
    entry = 35;
    for (Move m : skipped) {
        pos.last_move = m;
        gain_update(&o, &pos);
        EXPECT_EQ(entry, 35);
    }
    pos.last_move = QUIET_A;
    // -SCORE_INF marks a missing evaluation. The parent's and the current one are tried in turn,
    // with the other one valid.
    o.static_eval[3] = -SCORE_INF;
    gain_update(&o, &pos);
    EXPECT_EQ(entry, 35);
    o.static_eval[3] = 30;
    o.static_eval[4] = -SCORE_INF;
    gain_update(&o, &pos);
    EXPECT_EQ(entry, 35);
    o.static_eval[4] = -50;
    pos.ply = 0;  // the root has no parent evaluation
    gain_update(&o, &pos);
    EXPECT_EQ(entry, 35);
}

TEST_F(StatsTest, ReductionTableTellingValues) {
    const ReductionTable& lmr_pv = hand_param_set().lmr_pv;
    const ReductionTable& lmr_zw = hand_param_set().lmr_zw;
    const int ks[7] = {2, 3, 4, 8, 16, 32, 63};
    // A table pointer addresses whole rows of 64, so the first index is the depth and the second
    // the move number.
    struct Row { const int32_t (*table)[64]; int depth; int values[7]; };
    const Row rows[] = {
        {lmr_pv, 3, {0, 0, 0, 0, 0, 1, 1}},  {lmr_pv, 8, {0, 0, 0, 1, 1, 1, 1}},
        {lmr_pv, 63, {0, 1, 1, 1, 2, 2, 2}}, {lmr_zw, 1, {1, 1, 1, 1, 1, 1, 1}},
        {lmr_zw, 4, {1, 1, 2, 2, 2, 2, 3}},  {lmr_zw, 12, {2, 2, 2, 2, 3, 3, 4}},
        {lmr_zw, 63, {2, 2, 3, 3, 4, 5, 6}},
    };
    for (const Row& r : rows)
        for (int i = 0; i < 7; i++)
            EXPECT_EQ(r.table[r.depth][ks[i]], r.values[i]) << "depth " << r.depth << " move " << ks[i];
    int pv_max = 0, zw_max = 0;
    for (int i = 0; i < 64; i++) {
        EXPECT_EQ(lmr_pv[0][i], 0);
        EXPECT_EQ(lmr_pv[i][0], 0);
        EXPECT_EQ(lmr_zw[0][i], 0);
        EXPECT_EQ(lmr_zw[i][0], 0);
        // Index 0 is left out because lmr_zw[1][0] and lmr_zw[0][1] must be 0, which the checks
        // above already require.
        if (i >= 1) {
            EXPECT_EQ(lmr_pv[1][i], 0);
            EXPECT_EQ(lmr_pv[i][1], 0);
            EXPECT_EQ(lmr_zw[1][i], 1);
            EXPECT_EQ(lmr_zw[i][1], 1);
        }
        for (int j = 0; j < 64; j++) {
            pv_max = std::max(pv_max, lmr_pv[i][j]);
            zw_max = std::max(zw_max, lmr_zw[i][j]);
        }
    }
    EXPECT_EQ(pv_max, 2);
    EXPECT_EQ(zw_max, 6);
}

TEST_F(StatsTest, ClearResetsPerSearchTables) {
    record_cutoff(&o, BLACK, 7, QUIET_C, 3);
    o.gain[WHITE][10] = 5;
    o.static_eval[2] = 40;
    clear_move_ordering(&o);
    EXPECT_EQ(o.history[BLACK][QUEEN * 64 + H5], 0);
    EXPECT_EQ(o.gain[WHITE][10], 0);
    EXPECT_EQ(o.static_eval[2], 0);
    EXPECT_EQ(o.first_killer[7], 0u);
    EXPECT_EQ(o.second_killer[7], 0u);
    EXPECT_EQ(hand_param_set().lmr_zw[1][1], 1);  // the reduction tables stay
}

TEST(PvLineTest, BuildAndCopy) {
    PvLine child{}, line{}, copy{};
    child.moves[0] = QUIET_B;
    child.moves[1] = QUIET_C;
    child.length = 2;
    build_pv(QUIET_A, &line, &child);
    ASSERT_EQ(line.length, 3);
    EXPECT_EQ(line.moves[0], QUIET_A);
    EXPECT_EQ(line.moves[1], QUIET_B);
    EXPECT_EQ(line.moves[2], QUIET_C);
    copy_pv(&copy, &line);
    ASSERT_EQ(copy.length, 3);
    for (int i = 0; i < 3; i++) EXPECT_EQ(copy.moves[i], line.moves[i]);

    // Reuses the line of three moves: the length must drop to 1 rather than keep the old tail.
    child.length = 0;
    build_pv(QUIET_C, &line, &child);
    EXPECT_EQ(line.length, 1);
    EXPECT_EQ(line.moves[0], QUIET_C);
}

// A full child line or a corrupt length never runs past the 129 moves of a line.
TEST(PvLineTest, LengthsAreBounded) {
    PvLine child{}, line{};
    for (int i = 0; i <= MAX_PLY; i++) child.moves[i] = QUIET_A;
    // The child already fills the line, so putting QUIET_B in front leaves room for all but its
    // last move.
    child.length = MAX_PLY + 1;
    build_pv(QUIET_B, &line, &child);
    EXPECT_EQ(line.length, MAX_PLY + 1);
    EXPECT_EQ(line.moves[0], QUIET_B);
    child.length = 100000;
    build_pv(QUIET_B, &line, &child);
    EXPECT_EQ(line.length, MAX_PLY + 1);
    // A negative length counts as an empty child, leaving just the new move.
    child.length = -5;
    build_pv(QUIET_B, &line, &child);
    EXPECT_EQ(line.length, 1);
    line.length = 100000;
    copy_pv(&child, &line);
    EXPECT_EQ(child.length, MAX_PLY + 1);
}

}  // namespace
