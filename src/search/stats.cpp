// History, gain, per-ply evaluations, killers and the late-move reduction tables.
#include "search/stats.h"

#include <cmath>
#include <cstring>

#include "search/state.h"

int32_t history[2][512];
int32_t gain[2][512];
int32_t static_eval[MAX_PLY];
Move first_killer[MAX_PLY];
Move second_killer[MAX_PLY];
int32_t lmr_pv[64][64];
int32_t lmr_zw[64][64];

namespace {
constexpr uint32_t HISTORY_LIMIT = 32500;
}

void record_cutoff(int side, int ply, Move move, int depth) {
    side &= 1;
    int32_t& entry = history[side][stat_index(move)];
    entry += depth * depth;
    if (uint32_t(entry) >= HISTORY_LIMIT) {
        // Halve both sides, rounding up, so the ordering keeps its proportions.
        for (int s = 0; s < 2; s++)
            for (int i = 0; i < 512; i++)
                history[s][i] = int32_t((uint32_t(history[s][i]) + 1) / 2);
    }
    if (ply < 0 || ply >= MAX_PLY) return;
    if (move != first_killer[ply]) {
        second_killer[ply] = first_killer[ply];
        first_killer[ply] = move;
    }
}

void gain_update(const Position* pos) {
    int p = pos->ply;
    if (p < 1 || p >= MAX_PLY) return;
    Move m = pos->last_move;
    if (m == 0 || move_is_tactical(m)) return;
    if (static_eval[p - 1] == -SCORE_INF || static_eval[p] == -SCORE_INF) return;
    int32_t g = -(static_eval[p - 1] + static_eval[p]);
    int32_t& entry = gain[pos->side ^ 1][stat_index(m)];
    entry = g >= entry ? g : entry - 1;
}

void init_search_tables() {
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

void clear_search_stats() {
    std::memset(history, 0, sizeof history);
    std::memset(gain, 0, sizeof gain);
    std::memset(static_eval, 0, sizeof static_eval);
    std::memset(first_killer, 0, sizeof first_killer);
    std::memset(second_killer, 0, sizeof second_killer);
}
