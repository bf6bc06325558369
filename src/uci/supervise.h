// Supervision of a running search: node ticks, input polling without blocking, the time
// limits, ponderhit, and the progress lines.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "search/state.h"

constexpr int64_t POLL_INTERVAL = 8192;  // nodes between two input polls

// Milliseconds of a clock that only moves forward.
int64_t now_ms();

// The work of every POLL_INTERVAL-th node: reads pending input, prints a plain progress line
// at most once a second and applies the time limits.
void search_poll_tick();

// Called first by every search routine: counts the node, and polls every POLL_INTERVAL nodes.
// The caller returns at once when the status has become ABORTED.
inline void search_tick(const Position* /*pos*/) {
    search_info.nodes++;
    if (++search_info.poll_count < search_info.poll_interval) return;
    search_poll_tick();
}

// Reads and acts on one waiting command line, if any: "quit", "stop", "ponderhit", "isready".
void poll_input();

// Number of characters waiting on standard input without blocking, 0 when none; end of input
// and errors count as waiting, so that the following read meets them.
int input_available();

void on_ponderhit();

// The progress line of an iteration: depth, score (with its bound or as a mate), time, nodes,
// hashfull, speed and the line.
void print_pv_info(const PvLine* line, int depth, int alpha, int beta, int score);
