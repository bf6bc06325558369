// One engine: what a search needs beyond its threads' records, owned in one object. An engine
// holds its options, its transposition table, its pool of search threads with their records, the
// control of its searches, its opening book, the learned evaluation's net its EvalFile chose and
// the net's search parameter set. The UCI front end holds one; the bench, genfens, self-play and
// the tools build their own, so that nothing is saved and restored around them, and several
// engines can search side by side in one process, each on its own threads with its own net.
//
// What all engines of a process share are process resources, read-only while they search: the
// fixed tables (build_static_tables: the board's, the evaluation's, the hand-tuned parameter set
// and the net's starting one), the built-in net (nnue/active_net.h), the tablebase files loaded
// (tb/syzygy.h), the logger (util/log.h) and standard input, which the front end reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "book/book.h"
#include "engine/options.h"
#include "eval/evaluate.h"
#include "nnue/active_net.h"
#include "search/param_set.h"
#include "search/pool.h"
#include "search/state.h"
#include "search/thread.h"
#include "search/tt.h"

class Engine {
public:
    // An engine set up from options: a transposition table of options.hash_mb megabytes (the
    // rules of tt_allocate), options.threads search threads, each with a pawn table of
    // options.pawn_hash_mb megabytes and an evaluation cache, and options.book_file as its book
    // (none when it cannot be opened), and net as its learned evaluation's net (the built-in one
    // by default; options.eval_file is only the option's text). The fixed tables must have been
    // built.
    explicit Engine(const EngineOptions& options, const ActiveNet& net = ActiveNet());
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

    // The learned evaluation's net: the command layer's EvalFile loads another into it, between
    // searches; other engines keep theirs.
    ActiveNet& net() { return net_; }
    const ActiveNet& net() const { return net_; }
    // The parameter set a search reads with the net (with_net) or with the hand-tuned evaluation:
    // the net's is this engine's own once set_net_params has given it values, else the shared
    // starting one (net_param_set); the hand-tuned one is always the shared hand_param_set.
    const ParamSet& param_set(bool with_net) const;
    // Gives this engine's net set these values and builds its tables (the tuning build's options);
    // other engines keep theirs. Never while a search runs.
    void set_net_params(const SearchParams& values);
    // Takes the net and the net's parameter set of other, so that this engine's searches evaluate
    // as other's do (genfens on an engine of its own, for the session's engine).
    void evaluate_as(const Engine& other);

    // Readies the main thread to search pos for the limits already set in control(): the net and
    // the parameter set of the limits' "Use NNUE" (this engine's), the position copied, its
    // move-ordering data cleared, the draw scores of eval, a tick every poll_interval nodes
    // (start_thread).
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
    ActiveNet net_;
    std::unique_ptr<ParamSet> own_net_params_;  // null: net_param_set()
    ThreadPool pool_;  // after the table its threads search with: it ends first
};
