// A search thread's record: everything a search writes while it runs, apart from the shared
// transposition table and the results of its "go" (search/state.h). Every search routine is
// given the record of the thread it runs on and reaches its state through it: the table and
// the pool of helper threads too, which belong to the engine the thread searches for.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/makemove.h"
#include "board/types.h"
#include "eval/evaluate.h"
#include "movegen/ordering.h"
#include "nnue/accumulator.h"
#include "search/param_set.h"
#include "search/state.h"
#include "tb/syzygy.h"

constexpr int MAX_MULTI_PV = 256;    // the most principal variations one search shows
constexpr int MAX_ROOT_MOVES = MOVE_LIST_CAPACITY;  // a root list holds at most this many moves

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

// What taking back the moves the search has made on its position needs, in the order they were
// made: the steps of search/move_step.h push and pop them. The deepest line is the table's line
// walk, a whole principal variation from the root (MAX_PLY + 1 moves); the node searches stop
// below MAX_PLY plies.
constexpr int LINE_CAPACITY = MAX_PLY + 1;
struct LineStep {
    UndoRecord undo;     // of a move
    NullUndo null_undo;  // of a null move
};
struct LineSteps {
    LineStep steps[LINE_CAPACITY];
    int made;  // steps on the board, the next one's index
};

struct TransTable;
class ThreadPool;

struct SearchThread {
    // Read or written at every node.
    SearchControl* control;  // the "go" this thread searches
    TransTable* tt;          // the transposition table of its engine, shared by its threads
    uint64_t nodes;          // nodes searched, root and quiescence nodes included
    int64_t poll_count;      // nodes since the last tick
    int64_t poll_interval;   // nodes between two ticks (clock, limits, input)
    uint64_t tb_hits;        // tablebase probes that answered, root moves included
    EvalContext eval;        // the draw scores and the caches the evaluation and the search use
    const NetParameters* net;  // the learned evaluation's net the search evaluates with; null: the hand-tuned evaluation
    const ParamSet* params;    // the margins, reductions and time use of the search: the net's set with a net
    Position pos;            // the position searched, moves made and unmade on it
    LineSteps line;          // the moves made on pos, to take them back (search/move_step.h)
    MoveOrdering ordering;   // history, gain, killers and per-ply evaluations
    RootLines root_lines;
    // Work areas of the root, too large for the stack.
    RootScores strength_done;     // the limited-strength search's last completed iteration
    RootScores strength_running;  // and the iteration in progress
    TbRootProbe table_probe;      // the tablebases' results of the root moves
    TbRootWork table_work;        // and the work areas of their probe
    MoveList table_kept;          // the root moves that keep the tablebase result
    // The thread's own evaluation caches (pawn table and evaluation cache), sized by the owner.
    EvalTables eval_tables;
    // A helper thread (search/pool.h) searches its own copy of the "go" beside the main thread
    // and prints nothing; at every tick it adds its nodes and tablebase hits to the counts of
    // report_to (the main thread's SearchControl). false and null on the main thread.
    bool helper;
    SearchControl* report_to;
    // The pool whose helpers search beside this thread (search/pool.h): the main thread's own;
    // null on a helper and on a record searched alone.
    ThreadPool* pool;
    uint64_t nodes_reported;    // of nodes, the part already reported
    uint64_t tb_hits_reported;  // of tb_hits, the part already reported
    // The learned evaluation's accumulators along the line on pos (used only with a net).
    NnueStack nnue;
};

// The nodes and tablebase hits of the whole search as the thread sees them: its own and those
// its helpers have reported (a helper's own only).
inline uint64_t search_nodes(const SearchThread* t) {
    return t->nodes + t->control->helper_nodes.load(std::memory_order_relaxed);
}
inline uint64_t search_tb_hits(const SearchThread* t) {
    return t->tb_hits + t->control->helper_tb_hits.load(std::memory_order_relaxed);
}

// Adds the helper's nodes and tablebase hits not yet reported to the main thread's counts.
inline void report_helper_nodes(SearchThread* t) {
    t->report_to->helper_nodes.fetch_add(t->nodes - t->nodes_reported, std::memory_order_relaxed);
    t->report_to->helper_tb_hits.fetch_add(t->tb_hits - t->tb_hits_reported, std::memory_order_relaxed);
    t->nodes_reported = t->nodes;
    t->tb_hits_reported = t->tb_hits;
}

// True once the search has been stopped: every routine then returns at once.
inline bool search_aborted(const SearchThread* t) {
    return t->control->status.load(std::memory_order_relaxed) == ABORTED;
}

// Readies the thread to search control's "go" from pos: the position copied, the counters and
// the move-ordering data cleared, the draw scores and the tick interval as given, the thread's
// own evaluation caches in use, the net and the parameter set of control's limits; a main thread
// (not a helper) that reports to nobody. t->tt must be set: the thread's table.
void start_thread(SearchThread* t, SearchControl* control, const Position* pos, const EvalContext& eval,
                  int64_t poll_interval);
