// Root search and iterative deepening: the top of every search started by "go".
#pragma once

#include "board/types.h"
#include "search/state.h"

constexpr int MAX_MULTI_PV = 256;  // the most principal variations one search shows

// One of the root's principal variations: its moves (the first is the root move), its score
// and the window it was searched with, which tells an exact score from a bound.
struct RootLine {
    PvLine pv;
    int32_t score;  // -SCORE_INF while the line has no result
    int32_t alpha;
    int32_t beta;
    int32_t depth;  // the iteration that gave the result; 0 before any
};

// The principal variations of the running (or last) search, best first after each finished
// iteration; "bestmove" plays the first move of lines[0].
struct RootLines {
    int32_t count;  // lines searched: the MultiPV option, at most the number of root moves
    RootLine lines[MAX_MULTI_PV];
};
extern RootLines root_lines;

// Runs the whole search on pos (book, root list, iterations with stop decisions). On return
// search_info.best_move / ponder_move hold the result and the status is ABORTED.
void iterative_deepening(Position* pos);

// One iteration at the given depth: each of the root_lines.count lines in turn, a later one
// over the root moves less the earlier lines' first moves, each from its own aspiration
// window; then the stop decisions, judged on the first line, and the progress lines.
void search_iteration(Position* pos, MoveList* list, int depth);

// The number of lines a search shows: the MultiPV option within 1..root_moves.
int multi_pv_count(int root_moves);

// Aspiration bounds: scores beyond 500 centipawns open the window completely on that side.
int window_low(int score);
int window_high(int score);

// 1 when the move pushes a pawn that no pawn can stop on its file or the files beside it.
int is_passed_pawn_push(const Position* pos, Move move);
