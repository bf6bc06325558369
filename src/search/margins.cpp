// The futility margin table.
#include "search/margins.h"

int margin_table[FUTILITY_MARGIN_DEPTHS][FUTILITY_MARGIN_MOVES];

void build_futility_margins() {
    for (int d = 0; d < FUTILITY_MARGIN_DEPTHS; d++) {
        int top = FUTILITY_MARGIN_PER_DEPTH2 * d * d + FUTILITY_MARGIN_BASE;
        for (int m = 0; m < FUTILITY_MARGIN_MOVES; m++) margin_table[d][m] = top - m * top / FUTILITY_MARGIN_MOVES;
    }
}
