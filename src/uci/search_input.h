// The input read while a search runs: the command layer's hook for the search's input polls.
#pragma once

#include "search/state.h"

struct UciSession;

// Reads and acts on one command line that has arrived whole, if any, for the session's search
// (control): "quit" (or the end of input), "stop", "ponderhit", and "isready", which is answered
// with "readyok" at once. Any other command is dropped. Installed as the SearchControl::poll_input
// of every "go".
void poll_input(UciSession& session, SearchControl* control);
