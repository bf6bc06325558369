// Running a search in the test process the way "go" runs it.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "search/state.h"
#include "test_engine.h"
#include "uci/go.h"
#include "util/log.h"

// A search of pos on engine with the "go" arguments go_text (depth-limited ones, as a rule),
// without console output or input polling; the result is in engine.results().
inline void run_quiet_search(Engine& engine, Position* pos, const char* go_text) {
    GoParams p;
    parse_go_params(go_text, &p);
    prepare_search(engine, pos, &p, go_text);
    engine.main_thread().poll_interval = INT64_MAX;
    ThreadConsoleOff quiet;
    engine.search();
}

// The same on the tests' engine (test_engine()).
inline void run_quiet_search(Position* pos, const char* go_text) { run_quiet_search(test_engine(), pos, go_text); }
