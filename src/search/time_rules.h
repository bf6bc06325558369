// The time rules of a search under a clock, each written once: the easy move's two deadlines,
// the fall of the score and the extra time it earns, and the moving on of the soft deadline.
// The root applies them at the end of each iteration (search/root.cpp), the node ticks while an
// iteration runs (search/supervise.cpp).
#pragma once

#include <cstdint>

#include "board/types.h"
#include "search/state.h"

// ---- The easy move. A best move whose rivals all stayed well below it at iteration
// EASY_MOVE_DEPTH (search/params.h) is played before the planned time is spent: easy_state 2
// when they stayed the parameter set's easy_move_wide_margin below it, 1 when only its
// easy_move_narrow_margin; the clearer the move, the earlier its deadline. It has two deadlines,
// by where they are judged.

// At the end of an iteration: once the clock (now) has reached time_per_move / (easy_state × 4)
// after "go".
inline bool easy_move_due_after_iteration(const SearchLimits& limits, int easy_state, int64_t now) {
    return now >= limits.start_time + limits.time_per_move / (easy_state * 4);
}

// At a node tick, inside an iteration: once more than time_per_move / (2 × easy_state) has passed
// since "go", about twice the time of the rule at the iteration ends.
inline bool easy_move_due_at_tick(const SearchLimits& limits, int easy_state, int64_t now) {
    return now - limits.start_time > limits.time_per_move / (2 * easy_state);
}

// ---- Extra time.

// An iteration that ends once half the planned time has passed starts no other, unless the
// time-extension rule gives the search more time.
inline bool past_half_time(const SearchLimits& limits, int64_t now) {
    return now >= limits.start_time + limits.time_per_move / 2;
}

// A score falls when it drops by at least this much from one iteration to the next (or from the
// last iteration to the running one); the fall then earns the search more time.
constexpr int SCORE_FALL_MARGIN = 30;

// The extra time a fall of the score from `before` to `after` earns: half the planned time for
// every 10 centipawns beyond 20.
inline int64_t fall_extension(int before, int after, int64_t time_per_move) {
    return (int64_t(before - after - 20) / 10 * time_per_move) / 2;
}

// The time-extension rule, once the soft deadline has come (at a tick) or half the planned time
// has passed (at the end of an iteration). The search goes on, with *extra more time, when its
// score fell: before the running iteration has scored a root move (best_score -SCORE_INF) from the
// iteration before last to the last one, else from the last iteration to the running one; or,
// with half the planned time, when a re-search of a root move runs or the best move has changed.
// Returns false, *extra untouched, when there is no reason to go on.
inline bool time_extension(const SearchResults& r, int64_t time_per_move, int64_t* extra) {
    if (r.best_score == -SCORE_INF && r.last_score + SCORE_FALL_MARGIN <= r.score_before_last) {
        *extra = fall_extension(r.score_before_last, r.last_score, time_per_move);
        return true;
    }
    if (r.best_score != -SCORE_INF && r.best_score + SCORE_FALL_MARGIN <= r.last_score) {
        *extra = fall_extension(r.last_score, r.best_score, time_per_move);
        return true;
    }
    if (r.researching || r.best_move_changed) {
        *extra = time_per_move / 2;
        return true;
    }
    return false;
}

// Moves the soft deadline on by extra, never past the hard limit.
inline void extend_time(SearchControl* control, int64_t extra) {
    int64_t limit = control->results.time_limit + extra;
    int64_t hard = control->limits.abs_limit;
    control->results.time_limit = limit < hard ? limit : hard;
}
