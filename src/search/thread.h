// A search thread's record: everything a search writes while it runs, apart from the shared
// transposition table and the results of its "go" (search/state.h). Every search routine is
// given the record of the thread it runs on and reaches its state through it.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/types.h"
#include "eval/evaluate.h"
#include "movegen/ordering.h"
#include "search/state.h"
#include "tb/syzygy.h"

constexpr int MAX_MULTI_PV = 256;    // the most principal variations one search shows
constexpr int MAX_ROOT_MOVES = 256;  // a root list holds at most this many moves

// One of the root's principal variations: its moves (the first is the root move), its score
// and the window it was searched with, which tells an exact score from a bound.
struct RootLine {
    PvLine pv;
    int32_t score;  // -SCORE_INF while the line has no result
    int32_t alpha;
    int32_t beta;
    int32_t depth;  // the iteration that gave the result; 0 before any
};

// The principal variations of the running (or last) search, best first after each finished
// iteration; "bestmove" plays the first move of lines[0].
struct RootLines {
    int32_t count;  // lines searched: the MultiPV option, at most the number of root moves
    RootLine lines[MAX_MULTI_PV];
};

// Scores and lines of one iteration of the limited-strength search, indexed like the root list.
struct RootScores {
    int score[MAX_ROOT_MOVES];
    int exact[MAX_ROOT_MOVES];  // 1: the score is exact; 0: an upper bound of a move too weak to play
    PvLine line[MAX_ROOT_MOVES];
};

struct SearchThread {
    // Read or written at every node.
    SearchControl* control;  // the "go" this thread searches
    uint64_t nodes;          // nodes searched, root and quiescence nodes included
    int64_t poll_count;      // nodes since the last tick
    int64_t poll_interval;   // nodes between two ticks (clock, limits, input)
    uint64_t tb_hits;        // tablebase probes that answered, root moves included
    EvalContext eval;        // the draw scores and the caches the evaluation and the search use
    Position pos;            // the position searched, moves made and unmade on it
    MoveOrdering ordering;   // history, gain, killers and per-ply evaluations
    RootLines root_lines;
    // Work areas of the root, too large for the stack.
    RootScores strength_done;     // the limited-strength search's last completed iteration
    RootScores strength_running;  // and the iteration in progress
    TbRootProbe table_probe;      // the tablebases' results of the root moves
    MoveList table_kept;          // the root moves that keep the tablebase result
    // The thread's own evaluation caches (pawn table and evaluation cache), sized by the owner.
    EvalTables eval_tables;
    // A helper thread (search/pool.h) searches its own copy of the "go" beside the main thread
    // and prints nothing; it adds its nodes to node_sink (the main thread's
    // SearchControl::helper_nodes) at every tick. false and null on the main thread.
    bool helper;
    std::atomic<uint64_t>* node_sink;
    uint64_t nodes_reported;  // of nodes, the part already added to node_sink
};

// The nodes of the whole search as the thread sees them: its own and those its helpers have
// reported (a helper's own only).
inline uint64_t search_nodes(const SearchThread* t) {
    return t->nodes + t->control->helper_nodes.load(std::memory_order_relaxed);
}

// Adds the helper's nodes not yet reported to its node sink.
inline void report_helper_nodes(SearchThread* t) {
    t->node_sink->fetch_add(t->nodes - t->nodes_reported, std::memory_order_relaxed);
    t->nodes_reported = t->nodes;
}

// True once the search has been stopped: every routine then returns at once.
inline bool search_aborted(const SearchThread* t) {
    return t->control->status.load(std::memory_order_relaxed) == ABORTED;
}

// Readies the thread to search control's "go" from pos: the position copied, the counters and
// the move-ordering data cleared, the draw scores and the tick interval as given, the thread's
// own evaluation caches in use; a main thread (not a helper) with no node sink.
void start_thread(SearchThread* t, SearchControl* control, const Position* pos, const EvalContext& eval,
                  int64_t poll_interval);
