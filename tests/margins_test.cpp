// Futility margins: reduced depths beyond the table read its last row, never past it.
#include <gtest/gtest.h>

#include "search/margins.h"

namespace {

TEST(FutilityMargin, StaysInsideTheTable) {
    static const bool built = (init_tables(), true);
    (void)built;
    struct Case {
        int reduced_depth, move_number;
        int row, column;
    };
    const Case cases[] = {
        {0, 0, 0, 0},    {3, 17, 3, 17},   {15, 0, 15, 0},  {15, 63, 15, 63},
        {16, 5, 15, 5},  {40, 63, 15, 63}, {127, 90, 15, 63}, {-2, -1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(futility_margin(c.reduced_depth, c.move_number), margin_table[c.row][c.column])
            << c.reduced_depth << " " << c.move_number;
    // The last row holds the widest margins of every column.
    EXPECT_EQ(futility_margin(60, 0), 4520);
    EXPECT_EQ(futility_margin(60, 63), 71);
}

}  // namespace
