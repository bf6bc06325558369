// Piece-square values and king danger by square, built once at start-up: make/unmake and FEN
// set-up keep the position's piece-square sums with them, the evaluation reads them.
#pragma once

#include "board/types.h"

struct PsqEntry {
    int32_t open;
    int32_t end;
};

extern PsqEntry psq_table[2][8][64];
extern int king_danger[2][64];

// Builds psq_table and king_danger.
void psq_init();
