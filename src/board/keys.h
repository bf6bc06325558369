// Position-key tables: the Polyglot Random64 numbers arranged by piece, castling, en passant and side.
#pragma once

#include "board/types.h"

extern const uint64_t polyglot_random64[781];

extern uint64_t piece_key[2][8][64];  // [colour][type][square], rows 0 and 7 zero
extern uint64_t castle_key[16];
extern uint64_t ep_key[8];
constexpr uint64_t side_key = 0xF8D626AAAF278509ULL;

// Fills the arranged tables from polyglot_random64; called by init_tables.
void init_keys();
