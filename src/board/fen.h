// FEN reading and writing, position keys and the draw-by-rule test.
#pragma once

#include "board/types.h"

extern const char* const START_FEN;

// Sets up pos from a FEN text. Reports errors itself ("info string ..." at level 3);
// returns 1 when the position was accepted, 0 when it was refused (pos then keeps its
// previous contents).
int read_fen(Position* pos, const char* text);

// Four-field FEN (board, side, castling, en passant); static buffer, overwritten by the next call.
const char* write_fen(const Position* pos);

// Recomputes key and pawn_key from scratch.
uint64_t compute_key(const Position* pos);
uint64_t compute_pawn_key(const Position* pos);

int is_draw_by_rule(const Position* pos);
