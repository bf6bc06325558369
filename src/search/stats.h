// The late-move reduction tables; the move-ordering data the search also keeps (history, gain,
// per-ply static evaluations, killers) is in movegen/ordering.h.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "movegen/ordering.h"
#include "search/params.h"

// Reductions by depth and move number (both from 1); each parameter set has one for
// principal-variation and one for zero-window nodes (search/param_set.h).
using ReductionTable = int32_t[LMR_TABLE_SIZE][LMR_TABLE_SIZE];

// Fills table with log(depth) * log(move number) * 100 / divisor + offset / 100, rounded down,
// and 0 where that is below one ply (and for depth or move number 0); divisor and offset in
// hundredths, divisor above 0.
void build_reductions(int32_t divisor, int32_t offset, ReductionTable table);

// A depth or move number as an index of the reduction tables: larger ones read the last row.
inline int lmr_index(int x) { return x < LMR_TABLE_SIZE - 1 ? x : LMR_TABLE_SIZE - 1; }

// Builds the parameter sets' tables (search/param_set.h) (build_static_tables calls it after
// init_tables).
void init_search_tables();
