// Search statistics that outlive a node: history, gain, per-ply static evaluations,
// killers, and the late-move reduction tables.
#pragma once

#include "board/types.h"

extern int32_t history[2][512];
extern int32_t gain[2][512];
extern int32_t static_eval[MAX_PLY];
extern Move first_killer[MAX_PLY];
extern Move second_killer[MAX_PLY];
extern int32_t lmr_pv[64][64];
extern int32_t lmr_zw[64][64];

// Index of a move's statistics entry within its side's row: type * 64 + destination.
inline int stat_index(Move m) { return ((m >> 12) & 7) * 64 + ((m >> 6) & 63); }

void record_cutoff(int side, int ply, Move move, int depth);
void gain_update(const Position* pos);
// Builds the late-move reduction tables (build_static_tables calls it after init_tables).
void init_search_tables();
void clear_search_stats();
