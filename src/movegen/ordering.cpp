// History, gain, per-ply evaluations and killers.
#include "movegen/ordering.h"

#include <cstring>

namespace {
// Lies below the picker's killer scores (32502 and 32504), so a quiet evasion's history ranks
// behind both killers.
constexpr uint32_t HISTORY_LIMIT = 32500;
}

void record_cutoff(MoveOrdering* o, int side, int ply, Move move, int depth) {
    side &= 1;
    int32_t& entry = o->history[side][stat_index(move)];
    entry += depth * depth;
    if (uint32_t(entry) >= HISTORY_LIMIT) {
        // Halve both sides, rounding up, so the ordering keeps its proportions.
        for (int s = 0; s < 2; s++)
            for (int i = 0; i < STAT_ROW_SIZE; i++)
                o->history[s][i] = int32_t((uint32_t(o->history[s][i]) + 1) / 2);
    }
    // The history above is updated even when the ply has no killer slots.
    if (ply < 0 || ply >= MAX_PLY) return;
    // Without this test a repeated killer would fill both slots and push out the older one.
    if (move != o->first_killer[ply]) {
        o->second_killer[ply] = o->first_killer[ply];
        o->first_killer[ply] = move;
    }
}

void gain_update(MoveOrdering* o, const Position* pos) {
    int p = pos->ply;
    if (p < 1 || p >= MAX_PLY) return;
    Move m = pos->last_move;
    if (m == 0 || move_is_tactical(m)) return;
    if (o->static_eval[p - 1] == -SCORE_INF || o->static_eval[p] == -SCORE_INF) return;
    // Each evaluation is from its own side to move: 20 before and -50 after give the mover a gain
    // of 30.
    int32_t g = -(o->static_eval[p - 1] + o->static_eval[p]);
    int32_t& entry = o->gain[pos->side ^ 1][stat_index(m)];
    // A gain at least as large replaces the entry at once; a smaller one only lowers it by 1, so
    // 30 becomes 29.
    entry = g >= entry ? g : entry - 1;
}

void clear_move_ordering(MoveOrdering* o) {
    const StoredLockReader stored_lock = o->stored_lock;
    *o = MoveOrdering{};
    o->stored_lock = stored_lock;
}
