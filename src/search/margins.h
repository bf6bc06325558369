// Futility margins by reduced depth and move number, read within the bounds of margin_table.
#pragma once

#include "search/params.h"

// The margins, built with the search's other tables (init_search_tables, search/stats.h).
extern int margin_table[FUTILITY_MARGIN_DEPTHS][FUTILITY_MARGIN_MOVES];

// Fills margin_table from the FUTILITY_MARGIN_* parameters.
void build_futility_margins();

// margin_table has rows for reduced depths 0..15 only; a deeper reduced depth reads the last
// row (the widest margins), and move numbers past 63 read the last column.
inline int futility_margin(int reduced_depth, int move_number) {
    constexpr int last_row = FUTILITY_MARGIN_DEPTHS - 1;
    constexpr int last_column = FUTILITY_MARGIN_MOVES - 1;
    int d = reduced_depth < 0 ? 0 : (reduced_depth > last_row ? last_row : reduced_depth);
    int m = move_number < 0 ? 0 : (move_number > last_column ? last_column : move_number);
    return margin_table[d][m];
}
