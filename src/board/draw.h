// Draws by rule: the fifty-move rule and repetitions, of the position and of the position a
// move or a pass would reach.
#pragma once

#include "board/types.h"

// True when the position is drawn by the fifty-move rule or repeats a position of the same side
// to move since the last irreversible move.
bool is_draw_by_rule(const Position* pos);

// True when key occurs among the keys of the same side to move since the last irreversible move,
// looking back from two plies before the position reached by one more ply.
bool key_repeats(const Position* pos, uint64_t key);

// True when the quiet non-pawn move would repeat a position of the same side to move since the
// last irreversible move, or would complete fifty moves.
bool move_repeats(const Position* pos, Move move);

// True when the key after passing the turn repeats, or the fifty moves are complete.
bool null_move_repeats(const Position* pos);
