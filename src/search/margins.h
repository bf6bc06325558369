// Futility margins by reduced depth and move number, read within the bounds of margin_table.
#pragma once

#include "board/bitboard.h"

// margin_table has rows for reduced depths 0..15 only; a deeper reduced depth reads the last
// row (the widest margins), and move numbers past 63 read the last column.
inline int futility_margin(int reduced_depth, int move_number) {
    int d = reduced_depth < 0 ? 0 : (reduced_depth > 15 ? 15 : reduced_depth);
    int m = move_number < 0 ? 0 : (move_number > 63 ? 63 : move_number);
    return margin_table[d][m];
}
