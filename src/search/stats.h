// The late-move reduction tables; the move-ordering data the search also keeps (history, gain,
// per-ply static evaluations, killers) is in movegen/ordering.h.
#pragma once

#include "board/types.h"
#include "movegen/ordering.h"

extern int32_t lmr_pv[64][64];
extern int32_t lmr_zw[64][64];

// Builds the late-move reduction tables and connects the picker's report of an illegal stored
// move to the transposition table (build_static_tables calls it after init_tables).
void init_search_tables();
