// The bench: a fixed-depth search over a fixed set of positions, each from cleared tables of
// fixed sizes, with the node count and speed of the whole run. The engine runs it as
// "corvinet bench [depth]" and the tools as "corvinet-tools bench [depth]".
#pragma once

#include <cstdint>

#include "engine/options.h"
#include "nnue/active_net.h"
#include "search/state.h"

constexpr int BENCH_DEFAULT_DEPTH = 10;
constexpr int BENCH_MAX_DEPTH = MAX_ITERATION_DEPTH;

// What a whole bench run counted.
struct BenchResult {
    uint64_t nodes;  // total over every position: the search's signature
    int64_t ms;      // search time over every position
    uint64_t nps;    // nodes per second of that time, 0 when no time was measured
};

// The options of an engine that searches as the bench does: the defaults (option_defaults of
// uci/options.h) with a transposition table of hash_mb megabytes, pawn tables of the bench's size
// and one thread. The bench and self-play build their engines of these (engine/engine.h), and
// empty the tables before each search (Engine::clear_tables).
EngineOptions bench_options(uint64_t hash_mb);

// The bench depth from the arguments after "bench": none gives BENCH_DEFAULT_DEPTH, one must be
// a depth 1..BENCH_MAX_DEPTH. Returns 0 for anything else, with a message on standard error that
// names the argument at fault: "bench: depth must be 1..127, not 'x'", or for a second argument
// "bench: unexpected argument 'x'".
int bench_depth_from_args(int argc, char** argv, int* depth);

// Runs the bench at depth with lines principal variations (MultiPV) and prints one line per
// position on standard output ("<n> bestmove <move> score <score> nodes <nodes> time <ms> fen
// <FEN>"); the caller prints the closing line. Needs the fixed tables built; searches on an engine
// of its own (bench_options), gone at the end.
// With threads above 1 the search runs on that many threads, and the node counts are those of
// every thread.
// With use_nnue the searches evaluate with the learned evaluation's net (net: the built-in one by
// default, or a file's, as EvalFile sets it), as "Use NNUE" does: a node total of its own.
BenchResult run_bench(int depth, int lines = 1, int threads = 1, bool use_nnue = false, const ActiveNet& net = ActiveNet());
