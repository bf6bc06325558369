// History, gain, per-ply evaluations and killers.
#include "movegen/ordering.h"

#include <cstring>

int32_t history[2][512];
int32_t gain[2][512];
int32_t static_eval[MAX_PLY];
Move first_killer[MAX_PLY];
Move second_killer[MAX_PLY];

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

void clear_search_stats() {
    std::memset(history, 0, sizeof history);
    std::memset(gain, 0, sizeof gain);
    std::memset(static_eval, 0, sizeof static_eval);
    std::memset(first_killer, 0, sizeof first_killer);
    std::memset(second_killer, 0, sizeof second_killer);
}
