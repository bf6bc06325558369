// The late-move reduction tables.
#include "search/stats.h"

#include <cmath>

#include "movegen/picker.h"
#include "search/tt.h"

int32_t lmr_pv[64][64];
int32_t lmr_zw[64][64];

void init_search_tables() {
    set_stored_lock_reader(tt_stored_lock);
    for (int d = 0; d < 64; d++) {
        for (int k = 0; k < 64; k++) {
            lmr_pv[d][k] = 0;
            lmr_zw[d][k] = 0;
            if (d == 0 || k == 0) continue;
            double x = std::log(double(d)) * std::log(double(k));
            int pv = int(x * 0.13192612137203166 + 0.57);
            int zw = int(x * 0.25839793281653745 + 1.57);
            lmr_pv[d][k] = pv < 1 ? 0 : pv;
            lmr_zw[d][k] = zw < 1 ? 0 : zw;
        }
    }
}
