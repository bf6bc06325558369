// Root search and iterative deepening: the top of every search started by "go".
#pragma once

#include "board/types.h"
#include "search/state.h"
#include "search/thread.h"

// Runs the whole search of t->pos for t->control (book, root list, iterations with stop
// decisions). On return the control's results hold best_move / ponder_move and the status is
// ABORTED.
void iterative_deepening(SearchThread* t);

// One iteration at the given depth: each of the t->root_lines.count lines in turn, a later one
// over the root moves less the earlier lines' first moves, each from its own aspiration
// window; then the stop decisions, judged on the first line, and the progress lines.
void search_iteration(SearchThread* t, MoveList* list, int depth);

// The number of lines a search shows: the MultiPV value wanted within 1..root_moves.
int multi_pv_count(int wanted, int root_moves);
// Readies the thread's root lines for a search of root_moves moves: multi_pv_count(wanted,
// root_moves) lines, none with a result yet.
void start_root_lines(SearchThread* t, int wanted, int root_moves);

// Aspiration bounds: scores beyond 500 centipawns open the window completely on that side.
int window_low(int score);
int window_high(int score);

// True when the move pushes a pawn that no pawn can stop on its file or the files beside it.
bool is_passed_pawn_push(const Position* pos, Move move);
