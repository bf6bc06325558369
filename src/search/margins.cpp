// The futility margin table.
#include "search/margins.h"

void build_futility_margins(const SearchParams& params, FutilityTable table) {
    for (int d = 0; d < FUTILITY_MARGIN_DEPTHS; d++) {
        int top = params.futility_margin_per_depth2 * d * d + params.futility_margin_base;
        // Multiplying before dividing keeps the slope: a top of 100 gives 99 at move 1 and 2 at
        // move 63.
        for (int m = 0; m < FUTILITY_MARGIN_MOVES; m++) table[d][m] = top - m * top / FUTILITY_MARGIN_MOVES;
    }
}
