// The search's step along a line: a move (or a pass) made on the thread's position and taken
// back. Every search makes its moves through these functions, the root, the limited-strength
// search, the node searches, the null move and the table's line walk, so that whatever must
// follow the moves of a line is done here and nowhere else:
//  - the child's table bucket and evaluation-cache slot start loading before the move is made
//    (at once, or earlier through prefetch_move_child / prefetch_null_child);
//  - the undo record is kept in the thread's line (SearchThread::line);
//  - when the search evaluates with the learned evaluation (SearchThread::net), its accumulators
//    (nnue/accumulator.h) follow the line: do_move pushes an entry on which make_move reports the
//    men the move changed, do_null_move pushes an entry that changes nothing, and undo_move /
//    undo_null_move pop the entry once the board is back.
#pragma once

#include "board/draw.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/types.h"
#include "nnue/accumulator.h"
#include "search/thread.h"
#include "search/tt.h"

// Whether a step starts loading the child's memory itself, or the site has already called
// prefetch_move_child (prefetch_null_child) for it, to overlap the loads with its own tests.
enum class ChildPrefetch { NOW, ALREADY };

// Starts loading what the search of the position after move reads first: its table bucket and
// its evaluation-cache slot.
[[gnu::always_inline]] inline void prefetch_move_child(const SearchThread* t, Move move) {
    prefetch_child(t->tt, &t->pos, move, &t->eval_tables.cache);
}

// Starts loading the table bucket of the position after a pass.
[[gnu::always_inline]] inline void prefetch_null_child(const SearchThread* t) {
    tt_prefetch(t->tt, key_after_null_move(&t->pos));
}

// Makes move on t->pos, after loading the child's memory unless the site has done so. The
// thread's line must have room: the searches stay below MAX_PLY plies, the line walk at a
// principal variation's length.
[[gnu::always_inline]] inline void do_move(SearchThread* t, Move move, ChildPrefetch prefetch = ChildPrefetch::NOW) {
    if (prefetch == ChildPrefetch::NOW) prefetch_move_child(t, move);
    UndoRecord* undo = &t->line.steps[t->line.made++].undo;
    if (t->net)
        make_move(&t->pos, undo, move, nnue_push(&t->nnue));
    else
        make_move(&t->pos, undo, move);
}

// Takes back move, the last step do_move made on t->pos.
inline void undo_move(SearchThread* t, [[maybe_unused]] Move move) {
    unmake_move(&t->pos, &t->line.steps[--t->line.made].undo);
    if (t->net) nnue_pop(&t->nnue);
}

// Passes the turn on t->pos (the null move), after loading the child's bucket unless the site
// has done so.
[[gnu::always_inline]] inline void do_null_move(SearchThread* t, ChildPrefetch prefetch = ChildPrefetch::NOW) {
    if (prefetch == ChildPrefetch::NOW) prefetch_null_child(t);
    if (t->net) nnue_push_null(&t->nnue);
    make_null_move(&t->pos, &t->line.steps[t->line.made++].null_undo);
}

// Takes back the null move that do_null_move made last.
inline void undo_null_move(SearchThread* t) {
    unmake_null_move(&t->pos, &t->line.steps[--t->line.made].null_undo);
    if (t->net) nnue_pop(&t->nnue);
}

// A move that would repeat a position or complete fifty moves (move_repeats) is not made: it
// scores as a draw for the side to move, with no line below it. Returns true then, with *score
// the draw score and child emptied; false, with both untouched, for a move to be made.
inline bool repeats_as_draw(const SearchThread* t, Move move, int* score, PvLine* child) {
    if (!move_repeats(&t->pos, move)) return false;
    *score = t->eval.draw_score[t->pos.side];
    child->length = 0;
    return true;
}
