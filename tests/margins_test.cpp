// Futility margins: reduced depths beyond the table read its last row, never past it.
#include <gtest/gtest.h>

#include "search/margins.h"
#include "search/param_set.h"
#include "search/stats.h"

namespace {

void ensure_search_tables() {
    static const bool built = (init_search_tables(), true);
    (void)built;
}

// The search's table builder fills the margins.
TEST(FutilityMargin, TableFallsWithTheMoveNumber) {
    ensure_search_tables();
    const FutilityTable& margin_table = hand_param_set().futility;
    for (int m = 0; m < 64; m++) EXPECT_EQ(margin_table[0][m], 20 - (m * 20) / 64);
    EXPECT_EQ(margin_table[0][0], 20);
    EXPECT_EQ(margin_table[0][63], 1);
    EXPECT_EQ(margin_table[15][0], 4520);
    EXPECT_EQ(margin_table[15][63], 71);
    EXPECT_EQ(margin_table[1][32], 20);
    for (int d = 0; d < 16; d++)
        for (int m = 1; m < 64; m++) EXPECT_LE(margin_table[d][m], margin_table[d][m - 1]);
}

TEST(FutilityMargin, StaysInsideTheTable) {
    ensure_search_tables();
    const FutilityTable& margin_table = hand_param_set().futility;
    struct Case {
        int reduced_depth, move_number;
        int row, column;
    };
    const Case cases[] = {
        {0, 0, 0, 0},    {3, 17, 3, 17},   {15, 0, 15, 0},  {15, 63, 15, 63},
        {16, 5, 15, 5},  {40, 63, 15, 63}, {127, 90, 15, 63}, {-2, -1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(futility_margin(margin_table, c.reduced_depth, c.move_number), margin_table[c.row][c.column])
            << c.reduced_depth << " " << c.move_number;
    // The last row holds the widest margins of every column.
    EXPECT_EQ(futility_margin(margin_table, 60, 0), 4520);
    EXPECT_EQ(futility_margin(margin_table, 60, 63), 71);
}

}  // namespace
