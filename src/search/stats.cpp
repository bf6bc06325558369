// The late-move reduction tables, and the building of the search's tables.
#include "search/stats.h"

#include <cmath>

#include "search/param_set.h"

void build_reductions(int32_t divisor, int32_t offset, ReductionTable table) {
    const double slope = LMR_HUNDREDTHS / divisor;
    const double base = offset / LMR_HUNDREDTHS;
    for (int d = 0; d < LMR_TABLE_SIZE; d++) {
        for (int k = 0; k < LMR_TABLE_SIZE; k++) {
            table[d][k] = 0;
            // The logarithm of 0 is minus infinity, so row 0 and column 0 keep the 0 just stored.
            if (d == 0 || k == 0) continue;
            double x = std::log(double(d)) * std::log(double(k));
            // With LMR_HUNDREDTHS at 100, divisor 200, offset 50, d = k = 8: 4.32 * 0.5 + 0.5 =
            // 2.66, stored as 2.
            int r = int(x * slope + base);
            table[d][k] = r < 1 ? 0 : r;
        }
    }
}

void init_search_tables() { build_param_sets(); }
