// The text of the diagnostic board dump, which the layers below write on the dump file through
// dump_board (board/dump.h) once it is installed.
#pragma once

#include "board/dump.h"
#include "board/types.h"
#include "nnue/net_file.h"

// True when a black piece (and no white one) stands on sq.
bool is_black_piece(const Position* pos, int sq);
// The board, the FEN, the last move, the side to move, castling, en passant and fifty-move
// fields, the evaluation (and, given a net, the learned evaluation's score with it), the check
// flag and both keys. Nothing is shared between calls.
DumpText dump_text(const Position* pos, const NetParameters* net = nullptr);
// Makes dump_board write dump_text (without a net); build_static_tables calls it.
void install_board_dump();
