// The "go" command: search parameters, time allocation, the search, and "bestmove".
#pragma once

#include <cstdint>

#include "board/types.h"
#include "search/params.h"
#include "search/state.h"
#include "search/thread.h"

// The parameters of one "go" line; numbers are 0 when absent.
struct GoParams {
    int32_t wtime;
    int32_t btime;
    int32_t has_wtime;  // 1 when "wtime" is followed by a number (0 and below included)
    int32_t has_btime;
    int32_t winc;
    int32_t binc;
    int32_t movestogo;
    int32_t depth;
    int32_t nodes;
    int32_t mate;
    int32_t movetime;
    int32_t infinite;
    int32_t ponder;
};

// Reads the parameter words of a "go" line (text after "go ").
void parse_go_params(const char* text, GoParams* params);

// Planned time and hard limit, in milliseconds, for a clock time, increment and moves to go.
struct TimePlan {
    int64_t target;
    int64_t hard;
};
// The plan for the side to move's clock time (above 0): of 95 % of the time less the buffer
// (the time available), a share for each of the moves to go (movestogo when 1..M, else M, M the
// set's moves_to_go: 30 in the hand-tuned set) and 4/5 of the increment, a quarter more when
// pondering; the hard limit 4/5 of the increment and the set's hard_limit_percent of the time
// available (40 %, 2/5, in the hand-tuned set); neither beyond the time available, nor below
// 2 ms. A time of 0 or below is up: the move is due at once, both deadlines a twentieth of the
// increment, 2 ms at least.
TimePlan plan_time(int64_t time, int64_t increment, int32_t movestogo, int32_t ponder, int32_t time_buffer,
                   const SearchParams& params);

class Engine;
struct UciSession;

// Everything "go" does before searching: sets the limits of the engine's search control from the
// parameters and the engine's options (with the search moves and the status), and readies the
// engine's main thread to search a copy of pos with cleared move-ordering data, the draw scores
// of the contempt and the usual tick interval. The search reads no input until a hook is
// installed (SearchControl::poll_input).
void prepare_search(Engine& engine, const Position* pos, const GoParams* params, const char* text);

// Runs the session's prepared search, reading the input while it runs, and prints "bestmove"
// (after a no-legal-move note, "bestmove 0000"); prints nothing when "quit" arrived during the
// search.
void search_and_report(UciSession& session);

// Handles "go" for the session's engine and position: prepares, searches, prints "bestmove".
void go_command(UciSession& session, const char* text);
