// The engine the search tests of one process run on: the engine of a UCI session made at first use
// with the option table's defaults, and kept for the process (as the front end keeps its engine),
// so that tests may build on what the previous steps of a test left in its tables and records.
#pragma once

#include "engine/engine.h"
#include "uci/options.h"
#include "uci/uci.h"

inline UciSession& test_session() {
    static UciSession session;
    return session;
}

inline Engine& test_engine() { return test_session().engine; }
