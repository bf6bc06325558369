// Zero-window search: nodes searched with the window (beta - 1, beta), with all the
// selectivity of the engine, and the repetition test applied before a move is made.
#pragma once

#include "board/bitboard.h"
#include "board/types.h"
#include "search/state.h"

// Dispatcher used by every caller: quiescence at depth 0 or less, the in-check search when
// in_check is set, else zw_search.
int search_zw(Position* pos, int beta, int depth, int in_check, PvLine* line, int no_null);

// Side to move not in check, depth >= 1. Fail-soft.
int zw_search(Position* pos, int beta, int depth, PvLine* line, int no_null);

// Side to move in check, depth >= 1: every evasion, no pruning, no reduction. Fail-soft.
int zw_search_check(Position* pos, int beta, int depth, PvLine* line);

// 1 when the quiet non-pawn move would repeat a position of the same side to move since the
// last irreversible move, or would complete fifty moves.
int move_repeats(const Position* pos, Move move);

// 1 when the key after passing the turn repeats, or the fifty moves are complete.
int null_move_repeats(const Position* pos);

// Number of pieces of a side other than its pawns and its king.
inline int piece_count(const Position* pos, int side) {
    return popcount(pos->colors[side] & ~(pos->pawns | pos->kings));
}
