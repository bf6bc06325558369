// Root search and iterative deepening: the top of every search started by "go".
#pragma once

#include "board/types.h"

// Runs the whole search on pos (book, root list, iterations with stop decisions). On return
// search_info.best_move / ponder_move hold the result and the status is ABORTED.
void iterative_deepening(Position* pos);

// One iteration over the root moves at the given depth, with the window (alpha, beta).
void search_root(Position* pos, MoveList* list, int alpha, int beta, int depth);

// Aspiration bounds: scores beyond 500 centipawns open the window completely on that side.
int window_low(int score);
int window_high(int score);

// 1 when the move pushes a pawn that no pawn can stop on its file or the files beside it.
int is_passed_pawn_push(const Position* pos, Move move);
