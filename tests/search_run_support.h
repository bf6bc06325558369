// Running a search in the test process the way "go" runs it.
#pragma once

#include <cstdint>

#include "search/pool.h"
#include "search/root.h"
#include "search/state.h"
#include "uci/go.h"
#include "util/log.h"

// A search of pos with the "go" arguments go_text (depth-limited ones, as a rule), without
// console output or input polling; the result is in search_control.results.
inline void run_quiet_search(Position* pos, const char* go_text) {
    GoParams p;
    parse_go_params(go_text, &p);
    prepare_search(pos, &p, go_text);
    main_thread().poll_interval = INT64_MAX;
    log_set_console(0);
    iterative_deepening(&main_thread());
    log_set_console(1);
}
