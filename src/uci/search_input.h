// The input read while a search runs: the command layer's hook for the search's input polls.
#pragma once

#include "search/state.h"

struct UciSession;

// Reads and acts on one command line that has arrived whole, if any, for the session's search
// (control): "quit", "stop", "ponderhit", and "isready", which is answered with "readyok" at once.
// Any other command is dropped. At the end of input a search with a depth, node or time limit
// that is thinking runs on to its limit (the input is not read again), and any other search stops
// as on "stop": either way the "go" answers with its "bestmove" before the engine ends. Installed
// as the SearchControl::poll_input of every "go".
void poll_input(UciSession& session, SearchControl* control);
