// Move-ordering data that outlives a node, written by the search and read by the generators and
// the picker: history and gain by side, move type and destination, the static evaluation of each
// ply, and two killers per ply.
#pragma once

#include "board/types.h"

extern int32_t history[2][512];
extern int32_t gain[2][512];
extern int32_t static_eval[MAX_PLY];
extern Move first_killer[MAX_PLY];
extern Move second_killer[MAX_PLY];

// Index of a move's statistics entry within its side's row: type * 64 + destination.
inline int stat_index(Move m) { return ((m >> 12) & 7) * 64 + ((m >> 6) & 63); }

// A quiet move that caused a cutoff at depth: raises its history (halving every entry of both
// sides once one reaches the limit) and makes it the first killer of the ply.
void record_cutoff(int side, int ply, Move move, int depth);
// After a quiet move, records how much it changed the static evaluation of the mover.
void gain_update(const Position* pos);
// Clears history, gain, the per-ply evaluations and the killers.
void clear_search_stats();
