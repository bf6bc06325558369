// Futility margins by reduced depth and move number, read within the bounds of a margin table.
#pragma once

#include <cstdint>

#include "search/params.h"

// Margins by reduced depth (rows) and move number (columns); each parameter set has its own
// (search/param_set.h).
using FutilityTable = int32_t[FUTILITY_MARGIN_DEPTHS][FUTILITY_MARGIN_MOVES];

// Fills table from the set's futility_margin_* values.
void build_futility_margins(const SearchParams& params, FutilityTable table);

// The table has rows for reduced depths 0..15 only; a deeper reduced depth reads the last row
// (the widest margins), and move numbers past 63 read the last column.
inline int futility_margin(const FutilityTable table, int reduced_depth, int move_number) {
    constexpr int last_row = FUTILITY_MARGIN_DEPTHS - 1;
    constexpr int last_column = FUTILITY_MARGIN_MOVES - 1;
    int d = reduced_depth < 0 ? 0 : (reduced_depth > last_row ? last_row : reduced_depth);
    int m = move_number < 0 ? 0 : (move_number > last_column ? last_column : move_number);
    return table[d][m];
}
