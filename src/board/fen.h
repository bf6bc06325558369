// FEN reading and writing and position keys (the draw-by-rule test is in board/draw.h).
#pragma once

#include "board/types.h"

extern const char* const START_FEN;

// Sets up pos from a FEN text. Reports errors itself ("info string ..." at level 3);
// returns 1 when the position was accepted, 0 when it was refused (pos then keeps its
// previous contents). With chess960 set the position follows the Chess960 castling rules: the
// castling field may name rooks by file letter (Shredder-FEN "HAha") or by K/Q/k/q for the
// outermost rook on that side of the king (X-FEN), and rights without their king and rook on
// the first rank are dropped. Without it, K/Q/k/q are taken as written for the standard squares.
int read_fen(Position* pos, const char* text, int chess960 = 0);

// Four-field FEN (board, side, castling, en passant); static buffer, overwritten by the next call.
// Chess960 rights are written in X-FEN (a file letter where the rook is not the outermost), which
// read_fen with chess960 set reads back to the same rights.
const char* write_fen(const Position* pos);

// Recomputes key and pawn_key from scratch.
uint64_t compute_key(const Position* pos);
uint64_t compute_pawn_key(const Position* pos);
