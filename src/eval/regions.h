// The trapped-piece regions and the mop-up edge table, built once at start-up.
#pragma once

#include "board/types.h"

extern Bitboard own_half[2];
extern Bitboard trap_region[2];
extern int edge_bonus[64];

// Builds own_half and trap_region (needs the bitboard tables).
void region_init();
// Builds edge_bonus.
void edge_init();
