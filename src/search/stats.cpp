// The late-move reduction tables, and the building of the search's tables.
#include "search/stats.h"

#include <cmath>

#include "search/margins.h"

int32_t lmr_pv[LMR_TABLE_SIZE][LMR_TABLE_SIZE];
int32_t lmr_zw[LMR_TABLE_SIZE][LMR_TABLE_SIZE];

void init_search_tables() {
    build_futility_margins();
    for (int d = 0; d < LMR_TABLE_SIZE; d++) {
        for (int k = 0; k < LMR_TABLE_SIZE; k++) {
            lmr_pv[d][k] = 0;
            lmr_zw[d][k] = 0;
            if (d == 0 || k == 0) continue;
            double x = std::log(double(d)) * std::log(double(k));
            int pv = int(x * LMR_PV_SLOPE + LMR_PV_OFFSET);
            int zw = int(x * LMR_ZW_SLOPE + LMR_ZW_OFFSET);
            lmr_pv[d][k] = pv < 1 ? 0 : pv;
            lmr_zw[d][k] = zw < 1 ? 0 : zw;
        }
    }
}
