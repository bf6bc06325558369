// Supervision of a running search: node ticks, the time and node limits, ponderhit, and the
// progress lines. The input is read through the hook the command layer installs
// (SearchControl::poll_input).
#pragma once

#include <cstdint>

#include "board/types.h"
#include "search/params.h"
#include "search/state.h"
#include "search/thread.h"

constexpr int64_t POLL_INTERVAL = 8192;        // nodes between two ticks (clock, limits, input)
constexpr int64_t INPUT_POLL_INTERVAL = 512;  // nodes between two looks at the input; a power of two

// The work of every poll_interval-th node: reads pending input, prints a plain progress line
// at most once a second and applies the time and node limits.
void search_poll_tick(SearchThread* t);

// Reads and acts on pending input through the control's hook, if it has one.
inline void poll_search_input(SearchControl* control) {
    if (control->poll_input) control->poll_input(control);
}

// Called first by every search routine: counts the node, and ticks every poll_interval nodes.
// A search that ticks at the usual pace (or faster) also looks at the input every
// INPUT_POLL_INTERVAL nodes in between, so that "isready" and "stop" are answered quickly even
// while nodes are slow (a cold hash table, a busy machine); one that never ticks (the bench,
// the tests) never reads input. The caller returns at once when the status has become ABORTED.
inline void search_tick(SearchThread* t) {
    t->nodes++;
    if (++t->poll_count >= t->poll_interval) {
        search_poll_tick(t);
        return;
    }
    if ((t->poll_count & (INPUT_POLL_INTERVAL - 1)) == 0 && t->poll_interval <= POLL_INTERVAL)
        poll_search_input(t->control);
}

// True when the search has nothing more to learn from iteration depth on: from
// ROOT_REPORT_DEPTH, with a single root move or a mate found in MATE_ITERATIONS_TO_STOP
// iterations.
inline bool searched_enough(const SearchResults& r, int depth) {
    return depth >= ROOT_REPORT_DEPTH && (r.root_move_count == 1 || r.mate_iterations >= MATE_ITERATIONS_TO_STOP);
}

// "ponderhit": a pondering search that has searched enough stops, any other thinks on.
void on_ponderhit(SearchControl* control);

// The progress line of an iteration: depth, the line's number among several ("multipv", only
// when multipv > 0), score (with its bound or as a mate), time, nodes, hashfull, speed and the
// line.
void print_pv_info(const SearchThread* t, const PvLine* line, int depth, int alpha, int beta, int score,
                   int multipv = 0);
