// Supervision of a running search: node ticks, input polling without blocking, the time
// limits, ponderhit, and the progress lines.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "search/state.h"

constexpr int64_t POLL_INTERVAL = 8192;        // nodes between two ticks (clock, limits, input)
constexpr int64_t INPUT_POLL_INTERVAL = 512;  // nodes between two looks at the input; a power of two

// The work of every POLL_INTERVAL-th node: reads pending input, prints a plain progress line
// at most once a second and applies the time limits.
void search_poll_tick();

// Reads and acts on one command line that has arrived whole, if any: "quit" (or the end of
// input), "stop", "ponderhit", and "isready", which is answered with "readyok" at once.
void poll_input();

// Called first by every search routine: counts the node, and ticks every poll_interval nodes.
// A search that ticks at the usual pace (or faster) also looks at the input every
// INPUT_POLL_INTERVAL nodes in between, so that "isready" and "stop" are answered quickly even
// while nodes are slow (a cold hash table, a busy machine); one that never ticks (the bench,
// the tests) never reads input. The caller returns at once when the status has become ABORTED.
inline void search_tick(const Position* /*pos*/) {
    SearchInfo& si = search_info;
    si.nodes++;
    if (++si.poll_count >= si.poll_interval) {
        search_poll_tick();
        return;
    }
    if ((si.poll_count & (INPUT_POLL_INTERVAL - 1)) == 0 && si.poll_interval <= POLL_INTERVAL) poll_input();
}

void on_ponderhit();

// The progress line of an iteration: depth, the line's number among several ("multipv", only
// when multipv > 0), score (with its bound or as a mate), time, nodes, hashfull, speed and the
// line.
void print_pv_info(const PvLine* line, int depth, int alpha, int beta, int score, int multipv = 0);
