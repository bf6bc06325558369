/*
 * Checks the piece-square, king danger, edge bonus and region tables by sample values and by
 * symmetry rules. The fixture fills these global tables once, and the tests only read them, so
 * their order does not matter. Squares run from a1 = 0 along the ranks to h8 = 63, so s ^ 56 flips
 * the rank and s ^ 7 the file.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "board/bitboard.h"
#include "board/psq.h"
#include "eval/regions.h"

namespace {

class PsqTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A static local is initialised once per process, so later tests skip the work. The comma
        // operator runs the calls from left to right; the final true only gives the variable a
        // value.
        static const bool built = (init_tables(), psq_init(), region_init(), edge_init(), true);
        (void)built;
    }
};

// Duplicates are harmless because bits are ORed, and an empty list gives 0. The constant must be
// 64 bits wide, as squares from 32 up would overflow an int shift.
Bitboard squares(std::initializer_list<int> list) {
    Bitboard b = 0;
    for (int s : list) b |= 1ULL << s;
    return b;
}

TEST_F(PsqTest, NamedWhiteValues) {
    // A phase of 0 selects the open value, anything else the end value.
    struct Case { int type, sq, phase, value; };
    const Case cases[] = {
        {KNIGHT, A1, 0, -56}, {KNIGHT, D4, 0, 21}, {KNIGHT, E5, 0, 25}, {KNIGHT, E6, 0, 24},
        {BISHOP, B2, 0, 5},   {BISHOP, D4, 0, 17}, {KING, G1, 0, 33},   {KING, E1, 0, -17},
        {KING, E4, 1, 20},    {KING, E5, 1, 24},   {KING, A1, 1, -74},  {KING, H8, 1, -55},
        {PAWN, D4, 0, 8},     {PAWN, A6, 1, 3},    {KNIGHT, E5, 1, 11},
    };
    for (const Case& c : cases) {
        const PsqEntry& e = psq_table[WHITE][c.type][c.sq];
        EXPECT_EQ(c.phase == 0 ? e.open : e.end, c.value) << "type " << c.type << " square " << c.sq;
    }
}

TEST_F(PsqTest, BlackMirrorsWhiteAndEmptyRowsAreZero) {
    // E4 is 28, and 28 ^ 56 = 36 is E5, so these are the white knight's E5 values, 25 and 11.
    EXPECT_EQ(psq_table[BLACK][KNIGHT][E4].open, 25);
    EXPECT_EQ(psq_table[BLACK][KNIGHT][E4].end, 11);
    for (int t = 0; t < 8; t++)
        for (int s = 0; s < 64; s++) {
            EXPECT_EQ(psq_table[BLACK][t][s].open, psq_table[WHITE][t][s ^ 56].open);
            EXPECT_EQ(psq_table[BLACK][t][s].end, psq_table[WHITE][t][s ^ 56].end);
            // Neither index is a piece. Checking white is enough, since the mirror test above
            // carries the zeros over to black.
            if (t == EMPTY || t == 7) {
                EXPECT_EQ(psq_table[WHITE][t][s].open, 0);
                EXPECT_EQ(psq_table[WHITE][t][s].end, 0);
            }
        }
}

// The white and black sums over the start position cancel.
TEST_F(PsqTest, StartPositionSumsAreEqual) {
    const int back_rank[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};
    int open[2] = {0, 0}, end[2] = {0, 0};
    for (int f = 0; f < 8; f++) {
        // For f = 4 this pairs the kings on 4 and 60 and the pawns on 12 and 52.
        const int white_sq[2] = {f, 8 + f}, black_sq[2] = {56 + f, 48 + f}, type[2] = {back_rank[f], PAWN};
        for (int i = 0; i < 2; i++) {
            open[WHITE] += psq_table[WHITE][type[i]][white_sq[i]].open;
            end[WHITE] += psq_table[WHITE][type[i]][white_sq[i]].end;
            open[BLACK] += psq_table[BLACK][type[i]][black_sq[i]].open;
            end[BLACK] += psq_table[BLACK][type[i]][black_sq[i]].end;
        }
    }
    // The sums are equal, not opposite: black values carry the same sign as white ones, so a
    // balance has to subtract them.
    EXPECT_EQ(open[WHITE], open[BLACK]);
    EXPECT_EQ(end[WHITE], end[BLACK]);
}

TEST_F(PsqTest, KingDanger) {
    struct Case { int colour, sq, value; };
    const Case cases[] = {{WHITE, A1, 1}, {WHITE, H1, 1}, {WHITE, B1, 0}, {WHITE, G1, 0}, {WHITE, D1, 4},
                          {WHITE, E1, 4}, {WHITE, D8, 12}, {WHITE, E8, 12}, {BLACK, E8, 4}, {BLACK, E1, 12},
                          {BLACK, G8, 0}, {WHITE, C3, 5}};
    // Black's values mirror white's by rank: E8 gives black the 4 that E1 gives white.
    for (const Case& c : cases) EXPECT_EQ(king_danger[c.colour][c.sq], c.value) << c.colour << " " << c.sq;
    for (int s = 0; s < 64; s++) {
        EXPECT_GE(king_danger[WHITE][s], 0);
        EXPECT_LE(king_danger[WHITE][s], 12);
    }
}

TEST_F(PsqTest, EdgeBonus) {
    struct Case { int sq, value; };
    const Case cases[] = {{A1, 150}, {A8, 150}, {H1, 150}, {H8, 150}, {B1, 130}, {A2, 130}, {G8, 130},
                          {D1, 100}, {E1, 100}, {A4, 100}, {D4, 0},   {E5, 0},   {B2, 90},  {C3, 30}};
    for (const Case& c : cases) EXPECT_EQ(edge_bonus[c.sq], c.value) << c.sq;
    for (int s = 0; s < 64; s++) {
        // With both mirrors one corner fixes all four: A1 gives H1 through ^ 7 and A8 through ^
        // 56.
        EXPECT_EQ(edge_bonus[s], edge_bonus[s ^ 7]);
        EXPECT_EQ(edge_bonus[s], edge_bonus[s ^ 56]);
    }
}

TEST_F(PsqTest, Regions) {
    EXPECT_EQ(own_half[WHITE], 0x00000000FFFFFFFFULL);
    EXPECT_EQ(own_half[BLACK], 0xFFFFFFFF00000000ULL);
    // A4, B4, G4 and H4 are bits 24, 25, 30 and 31, so white's region is 0xFFFFFFFFC3000000.
    EXPECT_EQ(trap_region[WHITE], own_half[BLACK] | squares({A4, B4, G4, H4}));
    EXPECT_EQ(trap_region[BLACK], own_half[WHITE] | squares({A5, B5, G5, H5}));
}

}  // namespace
