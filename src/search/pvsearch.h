// Principal-variation search with an open window, and the excluded-move probe and singular
// test that the singular extension rests on.
#pragma once

#include "board/types.h"
#include "search/state.h"

// Dispatcher: pv_search when depth > 0, else the principal-variation quiescence search.
int search_pv(Position* pos, int alpha, int beta, int depth, int in_check, PvLine* line);

// Open-window node, depth >= 1. Never cut off by a stored bound; fail-soft.
int pv_search(Position* pos, int alpha, int beta, int depth, int in_check, PvLine* line);

// Does any move other than `excluded` reach `bound` at this depth? *move is tried first and
// receives the first move that reaches the bound. Returns its score, or -SCORE_INF.
int excluded_search(Position* pos, int bound, int depth, int in_check, Move excluded, Move* move);

// Fills a missing or shallow hash move by a half-depth probe, then tells whether the hash move
// is singular: no other move comes within 20 of the node value at half depth. 1 or 0.
int singular_test(Position* pos, Move* hash_move, int* move_depth, int depth, int bound, int in_check);
