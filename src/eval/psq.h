// Piece-square table, king danger, trapped-piece regions and the mop-up edge table.
#pragma once

#include "board/types.h"

struct PsqEntry {
    int32_t open;
    int32_t end;
};

extern PsqEntry psq_table[2][8][64];
extern int king_danger[2][64];
extern Bitboard own_half[2];
extern Bitboard trap_region[2];
extern int edge_bonus[64];

void psq_init();
void region_init();
void edge_init();
