// The late-move reduction tables; the move-ordering data the search also keeps (history, gain,
// per-ply static evaluations, killers) is in movegen/ordering.h.
#pragma once

#include "board/types.h"
#include "movegen/ordering.h"
#include "search/params.h"

// Reductions by depth and move number (both from 1), for principal-variation and zero-window nodes.
extern int32_t lmr_pv[LMR_TABLE_SIZE][LMR_TABLE_SIZE];
extern int32_t lmr_zw[LMR_TABLE_SIZE][LMR_TABLE_SIZE];

// A depth or move number as an index of the reduction tables: larger ones read the last row.
inline int lmr_index(int x) { return x < LMR_TABLE_SIZE - 1 ? x : LMR_TABLE_SIZE - 1; }

// Builds the late-move reduction tables and the futility margins (search/margins.h)
// (build_static_tables calls it after init_tables).
void init_search_tables();
