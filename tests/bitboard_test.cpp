/*
 * Checks the board's precomputed tables and the slider attack functions built on them. The fixture
 * makes sure the global tables exist before a test body runs, and the tests then only read them.
 * Expected sets are mostly written out by hand for telling squares, and sweeps over the board add
 * totals, symmetries or agreement between tables. Slider lookups are held against walk_attacks,
 * which uses neither masks nor magics. Squares count from a1 = 0 along the ranks to h8 = 63, so
 * each rank is one byte of a Bitboard.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "board/bitboard.h"

namespace {

// The comma expression calls init_tables() and yields true to initialise a function-local static,
// so the tables are built on the first call and later calls do nothing.
void ensure_tables() {
    static const bool built = (init_tables(), true);
    (void)built;
}

class BitboardTest : public ::testing::Test {
protected:
    void SetUp() override { ensure_tables(); }
};

// An empty list gives 0 and a repeated square is harmless. The shift needs the 64-bit 1ULL, since
// squares go up to 63.
Bitboard squares(std::initializer_list<int> list) {
    Bitboard b = 0;
    for (int s : list) b |= 1ULL << s;
    return b;
}

// The same square set seen from the other side (rank r becomes rank 7 - r).
Bitboard mirror(Bitboard b) { return __builtin_bswap64(b); }

// Independent reference: step square by square with file and rank deltas.
Bitboard walk_attacks(int sq, Bitboard occ, int bishop) {
    // Each row is a {file step, rank step} pair; a nonzero bishop picks the diagonal rows.
    static const int BD[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    static const int RD[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    Bitboard a = 0;
    for (int d = 0; d < 4; d++) {
        int df = bishop ? BD[d][0] : RD[d][0];
        int dr = bishop ? BD[d][1] : RD[d][1];
        // Starts one step away from sq, so sq is never in the result and a piece standing on it
        // blocks nothing. File and rank are bounded separately, which stops a walk at the board's
        // edge instead of wrapping to the next rank.
        for (int f = file_of(sq) + df, r = rank_of(sq) + dr; f >= 0 && f < 8 && r >= 0 && r < 8;
             f += df, r += dr) {
            // The square is added before the blocker test, so the first occupied square counts as
            // attacked, whatever stands there.
            a |= 1ULL << make_square(f, r);
            if (occ & (1ULL << make_square(f, r))) break;
        }
    }
    return a;
}

// Xorshift generator that advances the caller's state. The state must start nonzero, because zero
// would stay zero for good.
uint64_t next_random(uint64_t& state) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

TEST_F(BitboardTest, ConstantMasks) {
    for (int s = 0; s < 64; s++) {
        EXPECT_EQ(square_bit[s], 1ULL << s);
        EXPECT_NE(file_mask[file_of(s)] & square_bit[s], 0u);
        EXPECT_NE(rank_mask[rank_of(s)] & square_bit[s], 0u);
    }
    // The h-file is bit 7 of every byte, and the eighth rank is the top byte.
    EXPECT_EQ(file_mask[7], 0x8080808080808080ULL);
    EXPECT_EQ(rank_mask[7], 0xFF00000000000000ULL);
    // These ranks are relative to the side: Black's seventh is the second rank, index 1.
    EXPECT_EQ(rank7_mask[WHITE], rank_mask[6]);
    EXPECT_EQ(rank7_mask[BLACK], rank_mask[1]);
    EXPECT_EQ(rank8_mask[WHITE], rank_mask[7]);
    EXPECT_EQ(rank8_mask[BLACK], rank_mask[0]);
}

// The masks work as an AND on four rights bits. A1 has 13 (1101), clearing bit 1, H1 has 14,
// clearing bit 0, and E1 has 12, clearing both; the eighth rank does the same to bits 3 and 2.
TEST_F(BitboardTest, CastleMaskKeepsRightsThatSurvive) {
    struct Case { int sq, mask; };
    const Case cases[] = {{A1, 13}, {E1, 12}, {H1, 14}, {A8, 7}, {E8, 3}, {H8, 11}};
    for (const Case& c : cases) EXPECT_EQ(castle_mask[c.sq], c.mask) << c.sq;
    int others = 0;
    for (int s = 0; s < 64; s++) others += castle_mask[s] == 15;
    // The 64 squares less the six corner and king squares must leave all rights alone.
    EXPECT_EQ(others, 58);
}

TEST_F(BitboardTest, LeaperAttacksDoNotWrap) {
    EXPECT_EQ(knight_attacks[A1], squares({B3, C2}));
    EXPECT_EQ(knight_attacks[H8], squares({G6, F7}));
    EXPECT_EQ(knight_attacks[B7], squares({D8, D6, C5, A5}));
    EXPECT_EQ(king_attacks[A1], squares({A2, B2, B1}));
    EXPECT_EQ(king_attacks[H5], squares({H4, H6, G4, G5, G6}));
    // The totals cover squares without a hand-written case. For the king, 4 corners with 3 moves,
    // 24 edge squares with 5 and 36 inner ones with 8 make 12 + 120 + 288 = 420.
    int knight_total = 0, king_total = 0;
    for (int s = 0; s < 64; s++) {
        knight_total += popcount(knight_attacks[s]);
        king_total += popcount(king_attacks[s]);
    }
    EXPECT_EQ(knight_total, 336);
    EXPECT_EQ(king_total, 420);
}

TEST_F(BitboardTest, PawnTables) {
    // The pawn tables are indexed [square][colour], whereas passed_mask, king_zone and king_shield
    // take the colour first.
    EXPECT_EQ(pawn_attacks[A2][WHITE], squares({B3}));
    EXPECT_EQ(pawn_attacks[H2][WHITE], squares({G3}));
    EXPECT_EQ(pawn_attacks[E4][BLACK], squares({D3, F3}));
    EXPECT_EQ(pawn_attacks[A7][BLACK], squares({B6}));
    EXPECT_EQ(pawn_attacks[C8][WHITE], 0u);
    EXPECT_EQ(pawn_push[E2][WHITE], squares({E3}));
    EXPECT_EQ(pawn_push[E7][BLACK], squares({E6}));
    EXPECT_EQ(pawn_push[E8][WHITE], 0u);
    EXPECT_EQ(pawn_push[E1][BLACK], 0u);
    // Double pushes exist from every square that has room, not only the start ranks.
    EXPECT_EQ(pawn_double_push[E2][WHITE], squares({E4}));
    EXPECT_EQ(pawn_double_push[E5][WHITE], squares({E7}));
    EXPECT_EQ(pawn_double_push[D4][BLACK], squares({D2}));
    EXPECT_EQ(pawn_double_push[H7][WHITE], 0u);
    EXPECT_EQ(pawn_double_push[A2][BLACK], 0u);
}

TEST_F(BitboardTest, DirectionsAndRays) {
    // Fixes the numbering of directions: 0 is towards a1, then clockwise, so 3 is up the file and
    // 5 towards the h-file. Opposite directions differ by 4.
    const int targets[8] = {D3, D4, D5, E5, F5, F4, F3, E3};
    for (int d = 0; d < 8; d++) EXPECT_EQ(direction[E4][targets[d]], d);
    EXPECT_EQ(direction[E4][F6], NO_DIRECTION);
    EXPECT_EQ(direction[E4][E4], NO_DIRECTION);
    EXPECT_EQ(direction[A1][H8], 4);
    EXPECT_EQ(direction[H1][A8], 2);
    // H4 is 31 and A5 is 32, so their indices are adjacent although the squares are not.
    EXPECT_EQ(direction[H4][A5], NO_DIRECTION);  // would wrap around the edge
    EXPECT_EQ(ray[3][A1], file_mask[0] & ~square_bit[A1]);
    EXPECT_EQ(ray[5][H1], 0u);
    EXPECT_EQ(ray[4][G7], squares({H8}));
    EXPECT_EQ(ray[0][C3], squares({B2, A1}));
    for (int s = 0; s < 64; s++)
        for (int t = 0; t < 64; t++) {
            int d = direction[s][t];
            if (d == NO_DIRECTION) continue;
            // Ties the two tables together: the ray from s in the stated direction must reach t,
            // and the way back must be the opposite direction, for example 6 and (6 + 4) & 7 = 2.
            EXPECT_NE(ray[d][s] & square_bit[t], 0u);
            EXPECT_EQ(direction[t][s], (d + 4) & 7);
        }
}

TEST_F(BitboardTest, Between) {
    EXPECT_EQ(between[A1][H8], squares({B2, C3, D4, E5, F6, G7}));
    EXPECT_EQ(between[E1][E8], squares({E2, E3, E4, E5, E6, E7}));
    EXPECT_EQ(between[H3][C3], squares({D3, E3, F3, G3}));
    EXPECT_EQ(between[A1][B3], 0u);
    EXPECT_EQ(between[D4][E5], 0u);
    EXPECT_EQ(between[D4][D4], 0u);
    for (int s = 0; s < 64; s++)
        for (int t = 0; t < 64; t++) {
            EXPECT_EQ(between[s][t], between[t][s]);
            if (direction[s][t] != NO_DIRECTION) {
                int fd = std::abs(file_of(s) - file_of(t)), rd = std::abs(rank_of(s) - rank_of(t));
                // Both ends are excluded, so the count is the larger of the file and rank
                // distances less one: A1 to H8 gives 7 - 1 = 6.
                EXPECT_EQ(popcount(between[s][t]), (fd > rd ? fd : rd) - 1);
            } else {
                EXPECT_EQ(between[s][t], 0u);
            }
        }
}

TEST_F(BitboardTest, PassedMasks) {
    Bitboard def = file_mask[3] | file_mask[4] | file_mask[5];
    // The pawn's own and both neighbouring files, strictly ahead of it: rank_mask[4] is the fifth
    // rank, so E4's own rank is left out.
    EXPECT_EQ(passed_mask[WHITE][E4], def & (rank_mask[4] | rank_mask[5] | rank_mask[6] | rank_mask[7]));
    EXPECT_EQ(passed_mask[BLACK][E4], def & (rank_mask[0] | rank_mask[1] | rank_mask[2]));
    EXPECT_EQ(passed_mask[WHITE][A7], squares({A8, B8}));
    EXPECT_EQ(passed_mask[BLACK][H2], squares({G1, H1}));
    for (int f = 0; f < 8; f++)
        for (int c = 0; c < 2; c++) {
            // Both end ranks have empty masks for either colour, even where squares lie ahead.
            EXPECT_EQ(passed_mask[c][f], 0u);
            EXPECT_EQ(passed_mask[c][56 + f], 0u);
        }
}

TEST_F(BitboardTest, KingZones) {
    // The zone holds the king's square, its neighbours beside and ahead, and from the first rank
    // also a third rank. On an edge file the first two ranks widen to three files, hence C1 and C2
    // but no C3.
    EXPECT_EQ(king_zone[WHITE][A1], squares({A1, B1, C1, A2, B2, C2, A3, B3}));
    EXPECT_EQ(king_zone[WHITE][H1], squares({F1, G1, H1, F2, G2, H2, G3, H3}));
    EXPECT_EQ(king_zone[WHITE][E1], squares({D1, E1, F1, D2, E2, F2, D3, E3, F3}));
    EXPECT_EQ(king_zone[WHITE][E4], squares({D4, E4, F4, D5, E5, F5}));
    EXPECT_EQ(king_zone[WHITE][A4], squares({A4, B4, C4, A5, B5, C5}));
    EXPECT_EQ(king_zone[WHITE][A8], squares({A8, B8}));  // no widening on the far rank
    EXPECT_EQ(king_zone[BLACK][H8], squares({F8, G8, H8, F7, G7, H7, G6, H6}));
    // s ^ 56 flips the rank and keeps the file (A1 = 0 becomes A8 = 56), and mirror() turns the
    // resulting set back.
    for (int s = 0; s < 64; s++) EXPECT_EQ(king_zone[BLACK][s], mirror(king_zone[WHITE][s ^ 56])) << s;
}

TEST_F(BitboardTest, KingShields) {
    struct Case { int sq; Bitboard shield; };
    // From the first rank the shield leaves out d2 and e2, so D1 keeps only C2. A king on E2 has
    // its own rank as shield, its own square included, and from E3 on the cases expect none.
    const Case cases[] = {
        {A1, squares({A2, B2})}, {B1, squares({A2, B2, C2})}, {C1, squares({B2, C2})},
        {D1, squares({C2})},     {E1, squares({F2})},         {F1, squares({F2, G2})},
        {G1, squares({F2, G2, H2})}, {E2, squares({D2, E2, F2})}, {E3, 0}, {G8, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(king_shield[WHITE][c.sq], c.shield) << c.sq;
    for (int s = 0; s < 64; s++) EXPECT_EQ(king_shield[BLACK][s], mirror(king_shield[WHITE][s ^ 56])) << s;
}

TEST_F(BitboardTest, MagicLayout) {
    // Masks omit the last square of each ray, as a blocker there changes nothing: A1's rook mask
    // is a2-a7 and b1-g1.
    EXPECT_EQ(rook_magics[A1].mask, 0x000101010101017EULL);
    EXPECT_EQ(rook_magics[B1].mask, 0x000202020202027CULL);
    EXPECT_EQ(bishop_magics[A1].mask, 0x0040201008040200ULL);
    EXPECT_EQ(bishop_magics[B1].mask, 0x0000402010080400ULL);
    EXPECT_EQ(bishop_magics[A1].shift, 58);
    EXPECT_EQ(bishop_magics[D4].shift, 55);
    EXPECT_EQ(rook_magics[H8].shift, 52);
    EXPECT_EQ(rook_magics[A5].shift, 53);
    EXPECT_EQ(rook_magics[E4].shift, 54);
    // Where a square's block starts in slider_attacks.
    auto offset = [](const MagicEntry& e) { return int(e.attacks - slider_attacks); };
    const int bishop_start[4] = {0, 64, 96, 128};
    // Each block has one entry per subset of its mask: A1's 12 bits take 4096 entries, so B1
    // starts at 5248 + 4096 = 9344.
    const int rook_start[3] = {5248, 9344, 11392};
    for (int i = 0; i < 4; i++) EXPECT_EQ(offset(bishop_magics[i]), bishop_start[i]);
    for (int i = 0; i < 3; i++) EXPECT_EQ(offset(rook_magics[i]), rook_start[i]);
    // Pins the exact multipliers. Another valid set could pass the lookup tests and still fail
    // here.
    const Bitboard first_bishop[4] = {0x0048610528020080ULL, 0x00C4100212410004ULL,
                                      0x0004180181002010ULL, 0x0004040188108502ULL};
    const Bitboard first_rook[4] = {0x00800011400080A6ULL, 0x004000100120004EULL,
                                    0x0080100008600082ULL, 0x0080080016500080ULL};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(bishop_magic[i], first_bishop[i]);
        EXPECT_EQ(rook_magic[i], first_rook[i]);
    }
    // Blocks follow each other without gaps and fill the array exactly.
    for (int s = 0; s < 64; s++) {
        EXPECT_EQ(bishop_magics[s].shift, 64 - popcount(bishop_magics[s].mask));
        EXPECT_EQ(rook_magics[s].shift, 64 - popcount(rook_magics[s].mask));
        int bishop_end = offset(bishop_magics[s]) + (1 << (64 - bishop_magics[s].shift));
        int rook_end = offset(rook_magics[s]) + (1 << (64 - rook_magics[s].shift));
        EXPECT_EQ(bishop_end, s < 63 ? offset(bishop_magics[s + 1]) : BISHOP_TABLE_SIZE);
        EXPECT_EQ(rook_end, s < 63 ? offset(rook_magics[s + 1]) : SLIDER_TABLE_SIZE);
    }
    EXPECT_EQ(offset(rook_magics[A1]), BISHOP_TABLE_SIZE);
}

TEST_F(BitboardTest, SliderLookupExamples) {
    EXPECT_EQ(rook_attacks(A1, 0), (file_mask[0] | rank_mask[0]) & ~square_bit[A1]);
    EXPECT_EQ(rook_attacks(A1, squares({A4})), squares({A2, A3, A4}) | (rank_mask[0] & ~square_bit[A1]));
    Bitboard b = bishop_attacks(D4, squares({F6}));
    EXPECT_NE(b & square_bit[E5], 0u);
    EXPECT_NE(b & square_bit[F6], 0u);
    EXPECT_EQ(b & square_bit[G7], 0u);
    EXPECT_EQ(queen_attacks(D4, 0), bishop_attacks(D4, 0) | rook_attacks(D4, 0));
    // 13 diagonal and 14 straight squares on an empty board.
    EXPECT_EQ(popcount(queen_attacks(D4, 0)), 27);
}

// Every subset of every mask, plus random whole-board occupancies (bits outside the
// mask must not matter), against the slow walk.
TEST_F(BitboardTest, MagicLookupsMatchRayWalk) {
    for (int bishop = 0; bishop < 2; bishop++)
        for (int s = 0; s < 64; s++) {
            Bitboard mask = bishop ? bishop_magics[s].mask : rook_magics[s].mask;
            Bitboard subset = 0;
            int failures = 0;
            // The empty subset comes first and also ends the loop, hence do-while. For mask 1010
            // the order is 0000, 0010, 1000, 1010, then 0000 again.
            do {  // Carry-Rippler enumeration of all subsets of the mask
                Bitboard got = bishop ? bishop_attacks(s, subset) : rook_attacks(s, subset);
                failures += got != walk_attacks(s, subset, bishop);
                subset = (subset - mask) & mask;
            } while (subset);
            EXPECT_EQ(failures, 0) << (bishop ? "bishop " : "rook ") << s;
        }
    // A fixed seed repeats the same boards on every run.
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (int s = 0; s < 64; s++)
        for (int i = 0; i < 300; i++) {
            Bitboard occ = next_random(state);
            // ANDing random words thins the boards: about 32 occupied squares, then 16, then 8.
            if (i % 3 == 1) occ &= next_random(state);
            if (i % 3 == 2) occ &= next_random(state) & next_random(state);
            ASSERT_EQ(bishop_attacks(s, occ), walk_attacks(s, occ, 1)) << s << " " << occ;
            ASSERT_EQ(rook_attacks(s, occ), walk_attacks(s, occ, 0)) << s << " " << occ;
        }
}

}  // namespace
