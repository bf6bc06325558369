// Every search thread's record, and the threads of a search on several cores (Lazy SMP).
//
// The pool owns the records of all the search threads: thread 0 is the main thread, which is the
// caller's own thread (it runs "go", reads the input, keeps the time, prints and plays its own best
// move); threads 1, 2, ... are helpers, each on a thread of its own. Each helper runs its own
// iterative deepening of the same root with its own record (position, move ordering, pawn table
// and evaluation cache), sharing only the transposition table. Helpers skip some iterations, each
// its own way, so that they are often a depth ahead of the main thread and fill the table where it
// will look next. They never read the input nor print; the move played is the main thread's.
//
// The tables of every record and the shared transposition table are allocated, resized, cleared
// and freed here and nowhere else ("Hash", "Pawn Hash", "Clear Hash", "ucinewgame", the bench).
// The helpers are created when their number is set and wait between searches; only the main
// thread's routines (iterative_deepening, the command layer) call these functions.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "search/thread.h"

constexpr int MAX_SEARCH_THREADS = 256;      // the "Threads" option's range is 1..this
constexpr int64_t HELPER_POLL_INTERVAL = 1024;  // nodes between two reports of a helper's nodes

// The record of thread 0, the main thread.
SearchThread& main_thread();

// The number of search threads, the main one included: ends the helpers there are (each stopped
// and joined) and creates count - 1 new ones, each with a pawn table of the pool's pawn table size
// and an evaluation cache; nothing happens when the number does not change. count is 1..
// MAX_SEARCH_THREADS; 1 leaves the main thread alone.
void pool_set_threads(int count);
int pool_threads();

// Allocates every table at once: the transposition table of hash_mb megabytes, and every
// record's pawn table of pawn_hash_mb megabytes (the size later helpers get too) and evaluation
// cache. Used at start-up and by the bench and self-play, which search from fixed sizes.
void pool_allocate_tables(uint64_t hash_mb, int pawn_hash_mb);
// Replaces the transposition table by one of mb megabytes (tt_allocate's rules); false, with the
// table in use kept, when that size cannot be had.
bool pool_set_hash(uint64_t mb);
// Gives every record a pawn table of mb megabytes (pawn_table_alloc's rules), and later helpers
// too.
void pool_set_pawn_hash(int mb);
// Starts the transposition table afresh ("Clear Hash", "ucinewgame"): its entries are not erased
// but give way first to new ones (tt_clear).
void pool_new_game();
// Empties every table in place: the transposition table, and every record's pawn table and
// evaluation cache, so that the next search runs as if it were the first. Writing every entry
// also maps every page, so that the searches do not pay for first touches.
void pool_clear_tables();
// Ends the helpers and frees every table (at exit).
void pool_free();

// The number of helpers (pool_threads() - 1).
int helpers_count();
// Starts every helper on main's search: the limits and the draw scores of main's "go", main's
// position and the root list (ranked as main has ranked it). Their nodes and tablebase hits go
// to main's SearchControl::helper_nodes and helper_tb_hits (reset_results set them to 0). The helpers must be idle
// (helpers_stop). Nothing happens without helpers.
void helpers_start(const SearchThread* main, const MoveList* root);
// Stops the helpers through their status and waits until each has ended its search and
// reported its last nodes.
void helpers_stop();
