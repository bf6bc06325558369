// The node searches: principal-variation, zero-window and quiescence nodes. They call one
// another (the recursion of the search), so their entry points are declared together here.
// Each is given the record of the searching thread and searches its position, t->pos.
#pragma once

#include "board/bitboard.h"
#include "board/types.h"
#include "search/state.h"
#include "search/thread.h"

// ---- principal-variation nodes (search/pvsearch.cpp)

// Dispatcher: pv_search when depth > 0, else the principal-variation quiescence search.
int search_pv(SearchThread* t, int alpha, int beta, int depth, bool in_check, PvLine* line);

// Open-window node, depth >= 1. Never cut off by a stored bound; fail-soft.
int pv_search(SearchThread* t, int alpha, int beta, int depth, bool in_check, PvLine* line);

// Does any move other than `excluded` reach `bound` at this depth? *move is tried first and
// receives the first move that reaches the bound. Returns its score, or -SCORE_INF.
int excluded_search(SearchThread* t, int bound, int depth, bool in_check, Move excluded, Move* move);

// Fills a missing or shallow hash move by a half-depth probe, then tells whether the hash move
// is singular: no other move comes within the set's singular margin of the node value at half depth.
bool singular_test(SearchThread* t, Move* hash_move, int* move_depth, int depth, int bound, bool in_check);

// ---- zero-window nodes (search/zwsearch.cpp): the window (beta - 1, beta), with all the
// selectivity of the engine, and the repetition test applied before a move is made.

// Dispatcher used by every caller: quiescence at depth 0 or less, the in-check search when
// in_check is set, else zw_search.
int search_zw(SearchThread* t, int beta, int depth, bool in_check, PvLine* line, bool no_null);

// Side to move not in check, depth >= 1. Fail-soft.
int zw_search(SearchThread* t, int beta, int depth, PvLine* line, bool no_null);

// Side to move in check, depth >= 1: every evasion, no pruning, no reduction. Fail-soft.
int zw_search_check(SearchThread* t, int beta, int depth, PvLine* line);

// ---- quiescence nodes (search/qsearch.cpp): captures, promotions and near-horizon checks.

// Side to move not in check: stand pat on the evaluation, then tactical moves (and quiet
// checks while q >= 0, or q >= -1 on the principal variation). Fail-soft.
int qsearch(SearchThread* t, int alpha, int beta, int q, PvLine* line, bool is_pv);

// Side to move in check: every evasion, no stand pat. Fail-soft.
int qsearch_check(SearchThread* t, int alpha, int beta, int q, PvLine* line, bool is_pv);

// True when the side to move has only its king and pawns, its king sits in a corner and every
// square next to it is attacked: a cheap stand-in for a stalemate test.
bool cornered_lone_king(const Position* pos);

// Number of pieces of a side other than its pawns and its king.
inline int piece_count(const Position* pos, int side) {
    return popcount(pos->colors[side] & ~(pos->pawns | pos->kings));
}
