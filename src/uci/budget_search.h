// A search at a budget of nodes, read by no input: how self-play games choose their moves and
// how the openings of self-play and "genfens" are judged.
#pragma once

#include <cstdint>

#include "board/types.h"

// Nodes between two checks of the node budget of a search at a node budget.
constexpr int64_t NODE_BUDGET_POLL_INTERVAL = 256;

// What a search at a node budget says of a position: its move and its score for the side to move.
struct SearchOutcome {
    Move move;
    int score;
};

class Engine;

// Searches pos with the engine at a budget of nodes, with its options, reading no input: the move
// and score of the last iteration finished within the budget; when the budget ends even the first
// iteration, that first iteration's, searched to its end. Move 0 when pos has no legal move.
// Prints what the search prints: callers search on a silenced thread (log_quiet_thread) or turn
// the thread's console off around it (ThreadConsoleOff).
SearchOutcome search_at_node_budget(Engine& engine, const Position* pos, int nodes);
