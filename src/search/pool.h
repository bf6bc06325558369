// The helper threads of a search on several cores (Lazy SMP). Besides the main thread, which
// reads the input, keeps the time and prints, each helper runs its own iterative deepening of
// the same root with its own record (position, move ordering, pawn table and evaluation cache),
// sharing only the transposition table. Helpers skip some iterations, each its own way, so that
// they are often a depth ahead of the main thread and fill the table where it will look next.
// They never read the input nor print; the move played is the main thread's.
//
// The helpers are created when their number is set and wait between searches; only the main
// thread's routines (iterative_deepening, the command layer) call these functions.
#pragma once

#include "board/types.h"
#include "search/thread.h"

constexpr int MAX_SEARCH_THREADS = 256;      // the "Threads" option's range is 1..this
constexpr int64_t HELPER_POLL_INTERVAL = 1024;  // nodes between two reports of a helper's nodes

// Ends the helpers there are (each stopped and joined) and creates count new ones, each with a
// pawn table of pawn_hash_mb megabytes and an evaluation cache. 0 leaves the main thread alone.
void helpers_resize(int count, int pawn_hash_mb);
// The number of helpers.
int helpers_count();
// Gives every helper a pawn table of mb megabytes (the "Pawn Hash" option).
void helpers_set_pawn_hash(int mb);
// Empties every helper's pawn table and evaluation cache.
void helpers_clear_tables();
// Starts every helper on main's search: the limits and the draw scores of main's "go", main's
// position and the root list (ranked as main has ranked it). Their nodes and tablebase hits go
// to main's SearchControl::helper_nodes and helper_tb_hits (reset_results set them to 0). The helpers must be idle
// (helpers_stop). Nothing happens without helpers.
void helpers_start(const SearchThread* main, const MoveList* root);
// Stops the helpers through their status and waits until each has ended its search and
// reported its last nodes.
void helpers_stop();
