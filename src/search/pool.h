// Every search thread's record, and the threads of a search on several cores (Lazy SMP).
//
// A pool owns the records of all the search threads of one engine (engine/engine.h): thread 0 is
// the main thread, which is the caller's own thread (it runs "go", reads the input, keeps the time,
// prints and plays its own best move); threads 1, 2, ... are helpers, each on a thread of its own.
// Each helper runs its own iterative deepening of the same root with its own record (position,
// move ordering, pawn table and evaluation cache), sharing only the engine's transposition table.
// Helpers skip some iterations, each its own way, so that they are often a depth ahead of the main
// thread and fill the table where it will look next. They never read the input nor print; the move
// played is the main thread's.
//
// The tables of every record are allocated, resized, cleared and freed here and nowhere else
// ("Pawn Hash", the bench). The helpers are created when their number is set and wait between
// searches; only the main thread's routines (iterative_deepening, the engine) call the pool.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "board/types.h"
#include "eval/pawns.h"
#include "search/thread.h"

constexpr int MAX_SEARCH_THREADS = 256;      // the "Threads" option's range is 1..this
constexpr int64_t HELPER_POLL_INTERVAL = 1024;  // nodes between two reports of a helper's nodes

struct TransTable;

class ThreadPool {
public:
    // A pool of the main thread alone, whose records search with table; their own tables are
    // allocated by allocate_tables.
    explicit ThreadPool(TransTable* table);
    // Ends the helpers (each stopped and joined) and frees every record's tables.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // The record of thread 0, the main thread.
    SearchThread& main() { return *main_; }

    // The number of search threads, the main one included: ends the helpers there are (each
    // stopped and joined) and creates count - 1 new ones, each with a pawn table of the pool's
    // pawn table size and an evaluation cache; nothing happens when the number does not change.
    // count is 1..MAX_SEARCH_THREADS; 1 leaves the main thread alone.
    void set_threads(int count);
    int threads() const { return helpers_count() + 1; }
    // The number of helpers (threads() - 1).
    int helpers_count() const { return int(helpers_.size()); }

    // Allocates every record's pawn table of pawn_hash_mb megabytes (the size later helpers get
    // too) and evaluation cache.
    void allocate_tables(int pawn_hash_mb);
    // Gives every record a pawn table of mb megabytes (pawn_table_alloc's rules), and later
    // helpers too.
    void set_pawn_hash(int mb);
    // Empties every record's pawn table and evaluation cache in place, so that the next search
    // runs as if it were the first.
    void clear_tables();

    // Starts every helper on main's search: the limits and the draw scores of main's "go", main's
    // position and the root list (ranked as main has ranked it). Their nodes and tablebase hits go
    // to main's SearchControl::helper_nodes and helper_tb_hits (reset_results set them to 0). The
    // helpers must be idle (stop_helpers). Nothing happens without helpers.
    void start_helpers(const SearchThread* main, const MoveList* root);
    // Stops the helpers through their status and waits until each has ended its search and
    // reported its last nodes.
    void stop_helpers();

private:
    struct Helper;
    void end_helpers();
    void helper_main(Helper* h, uint64_t seen);
    void allocate_own_tables(SearchThread* t);

    TransTable* table_;
    std::unique_ptr<SearchThread> main_;  // thread 0; a record is too large for the stack
    std::vector<std::unique_ptr<Helper>> helpers_;
    int pawn_hash_mb_ = PAWN_HASH_DEFAULT_MB;  // every record's pawn table size
    std::mutex mutex_;
    std::condition_variable start_signal_;  // a new search, or the end of the helpers
    std::condition_variable done_signal_;   // a helper has ended its search
    uint64_t search_generation_ = 0;        // counts start_helpers calls
    int running_ = 0;                       // helpers searching
    bool exiting_ = false;
};
