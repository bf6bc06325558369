// One engine: what a search needs beyond its threads' records, owned in one object. An engine
// holds its options, its transposition table, its pool of search threads with their records, the
// control of its searches and its opening book. The UCI front end holds one; the bench, genfens,
// self-play and the tools build their own, so that nothing is saved and restored around them, and
// several engines can search side by side in one process, each on its own threads.
//
// What all engines of a process share is read-only while they search: the fixed tables
// (build_static_tables), the tablebases (tb/syzygy.h), the learned evaluation's net in use
// (nnue/active_net.h) and the logger (util/log.h).
#pragma once

#include <cstdint>
#include <string>

#include "book/book.h"
#include "engine/options.h"
#include "eval/evaluate.h"
#include "search/pool.h"
#include "search/state.h"
#include "search/thread.h"
#include "search/tt.h"

class Engine {
public:
    // An engine set up from options: a transposition table of options.hash_mb megabytes (the
    // rules of tt_allocate), options.threads search threads, each with a pawn table of
    // options.pawn_hash_mb megabytes and an evaluation cache, and options.book_file as its book
    // (none when it cannot be opened). The fixed tables must have been built.
    explicit Engine(const EngineOptions& options);
    // Ends the helper threads and frees every table; the book is closed.
    ~Engine() = default;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The option values: the command layer stores a new value here and then puts it into effect
    // with the functions below; a search reads them through the limits "go" gives it.
    EngineOptions& options() { return options_; }
    const EngineOptions& options() const { return options_; }

    // Replaces the transposition table by one of mb megabytes (tt_allocate's rules); false, with
    // the table in use kept, when that size cannot be had.
    bool set_hash(uint64_t mb);
    // Gives every search thread a pawn table of mb megabytes (pawn_table_alloc's rules).
    void set_pawn_hash(int mb);
    // The number of search threads, the main one included (ThreadPool::set_threads).
    void set_threads(int count);
    // Opens the named book file in place of the book there was (book_open's rules).
    void open_book(const std::string& file);
    // Starts the transposition table afresh ("Clear Hash", "ucinewgame"): its entries are not
    // erased but give way first to new ones (tt_clear).
    void new_game();
    // Empties every table in place: the transposition table, and every thread's pawn table and
    // evaluation cache, so that the next search runs as if it were the first. Writing every entry
    // also maps every page, so that the searches do not pay for first touches.
    void clear_tables();

    // Readies the main thread to search pos for the limits already set in control(): the
    // position copied, its move-ordering data cleared, the draw scores of eval, a tick every
    // poll_interval nodes (start_thread).
    void start_search(const Position* pos, const EvalContext& eval, int64_t poll_interval);
    // Runs the search start_search readied to its end, with the helper threads (iterative
    // deepening on the caller's thread); the results are then in control().results.
    void search();

    SearchControl& control() { return control_; }
    const SearchResults& results() const { return control_.results; }
    SearchThread& main_thread() { return pool_.main(); }
    ThreadPool& pool() { return pool_; }
    TransTable& table() { return table_; }
    Book& book() { return book_; }

private:
    EngineOptions options_;
    TransTable table_;
    Book book_;
    SearchControl control_;
    ThreadPool pool_;  // after the table its threads search with: it ends first
};
