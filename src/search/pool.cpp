// Every search thread's record, the helper threads of a search, and every table's sizing.
#include "search/pool.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "search/root.h"
#include "search/tt.h"
#include "util/log.h"

namespace {

// One helper: its thread, its record, the "go" it searches (a copy of the main thread's
// limits with a status only helpers_stop ends) and its copy of the root list.
struct Helper {
    int number;  // 1, 2, ...: how it skips iterations
    SearchThread thread;
    SearchControl control;
    MoveList root;
    std::thread worker;
};

SearchThread main_record;  // thread 0
std::vector<std::unique_ptr<Helper>> helpers;
int pawn_hash_mb = PAWN_HASH_DEFAULT_MB;  // every record's pawn table size
std::mutex pool_mutex;
std::condition_variable start_signal;  // a new search, or the end of the helpers
std::condition_variable done_signal;   // a helper has ended its search
uint64_t search_generation = 0;        // counts helpers_start calls
int running = 0;                       // helpers searching
bool exiting = false;

// The first depths are searched by every helper: they are cheap and give the aspiration
// windows their first scores.
constexpr int HELPER_ALWAYS_DEPTH = 2;
constexpr int HELPER_CYCLES = 3;  // helpers skip every 2nd, 3rd or 4th depth in turn

// True when helper number skips iteration depth: helper 1 every second depth (it runs a depth
// ahead of the main thread), helper 2 every third, helper 3 every fourth, helper 4 like helper
// 1 but out of phase, and so on.
bool helper_skips(int number, int depth) {
    if (depth <= HELPER_ALWAYS_DEPTH) return false;
    const int cycle = 2 + (number - 1) % HELPER_CYCLES;
    return (depth + number) % cycle == 0;
}

// A helper's iterative deepening of the root list: every iteration it does not skip, until
// stopped or the depth runs out.
void helper_deepening(Helper* h) {
    SearchThread* t = &h->thread;
    const SearchLimits& limits = h->control.limits;
    MoveList* list = &h->root;
    list->ordering = &t->ordering;
    t->pos.ply = 0;
    h->control.results.root_move_count = list->count;
    start_root_lines(t, limits.options.multi_pv, list->count);
    for (int depth = 1; depth <= MAX_ITERATION_DEPTH; depth++) {
        if (helper_skips(h->number, depth)) continue;
        search_iteration(t, list, depth);
        if (search_aborted(t)) break;
    }
}

// A helper's thread: waits for each search after the one numbered seen, searches it, and
// ends when the helpers are ended.
void helper_main(Helper* h, uint64_t seen) {
    log_quiet_thread();
    std::unique_lock<std::mutex> lock(pool_mutex);
    for (;;) {
        start_signal.wait(lock, [&] { return exiting || search_generation != seen; });
        if (exiting) return;
        seen = search_generation;
        lock.unlock();
        helper_deepening(h);
        report_helper_nodes(&h->thread);
        lock.lock();
        if (--running == 0) done_signal.notify_all();
    }
}

// Tells every helper's search to unwind; the helpers' routines see it at their next node.
void abort_helper_searches() {
    for (auto& h : helpers) h->control.status.store(ABORTED, std::memory_order_relaxed);
}

// The thread's own tables: a pawn table of the pool's size and an evaluation cache.
void allocate_own_tables(SearchThread* t) {
    pawn_table_alloc(&t->eval_tables.pawns, pawn_hash_mb);
    eval_cache_alloc(&t->eval_tables.cache);
}

void free_own_tables(SearchThread* t) {
    pawn_table_free(&t->eval_tables.pawns);
    eval_cache_free(&t->eval_tables.cache);
}

// Calls visit on every record, the main thread's first.
template <typename Visit>
void for_each_record(Visit visit) {
    visit(&main_record);
    for (auto& h : helpers) visit(&h->thread);
}

// Stops the helpers (a search they may be running too) and joins them.
void end_helpers() {
    abort_helper_searches();
    {
        std::lock_guard<std::mutex> lock(pool_mutex);
        exiting = true;
    }
    start_signal.notify_all();
    for (auto& h : helpers) h->worker.join();
    for (auto& h : helpers) free_own_tables(&h->thread);
    helpers.clear();
    running = 0;  // a helper ended before it took up its last search never counted itself off
    exiting = false;
}

// Ends the helpers there still are when the program exits (through exit() or the end of main)
// before the objects they wait on are destroyed: the waiting threads would keep that destruction,
// and so the exit, from ever finishing. Defined after those objects, it is destroyed before them.
struct HelpersEndAtExit {
    ~HelpersEndAtExit() { end_helpers(); }
} helpers_end_at_exit;

}  // namespace

SearchThread& main_thread() { return main_record; }

void pool_set_threads(int count) {
    if (count - 1 == helpers_count()) return;
    end_helpers();
    for (int i = 0; i < count - 1; i++) {
        auto h = std::make_unique<Helper>();
        h->number = i + 1;
        allocate_own_tables(&h->thread);
        helpers.push_back(std::move(h));
    }
    for (auto& h : helpers) h->worker = std::thread(helper_main, h.get(), search_generation);
}

int pool_threads() { return helpers_count() + 1; }

int helpers_count() { return int(helpers.size()); }

void pool_allocate_tables(uint64_t hash_mb, int pawn_mb) {
    tt_allocate(hash_mb);
    pawn_hash_mb = pawn_mb;
    for_each_record(allocate_own_tables);
}

bool pool_set_hash(uint64_t mb) { return tt_allocate(mb); }

void pool_set_pawn_hash(int mb) {
    pawn_hash_mb = mb;
    for_each_record([](SearchThread* t) { pawn_table_alloc(&t->eval_tables.pawns, pawn_hash_mb); });
}

void pool_new_game() { tt_clear(); }

void pool_clear_tables() {
    tt_erase();
    for_each_record([](SearchThread* t) {
        pawn_table_clear(&t->eval_tables.pawns);
        eval_cache_clear(&t->eval_tables.cache);
    });
}

void pool_free() {
    end_helpers();
    tt_free();
    free_own_tables(&main_record);
}

void helpers_start(const SearchThread* main, const MoveList* root) {
    if (helpers.empty()) return;
    std::lock_guard<std::mutex> lock(pool_mutex);
    for (auto& h : helpers) {
        SearchControl& control = h->control;
        control.limits = main->control->limits;
        control.status.store(ANALYSING, std::memory_order_relaxed);
        control.helper_nodes.store(0, std::memory_order_relaxed);
        control.helper_tb_hits.store(0, std::memory_order_relaxed);
        reset_results(&control);
        start_thread(&h->thread, &control, &main->pos, main->eval, HELPER_POLL_INTERVAL);
        h->thread.helper = true;
        h->thread.report_to = main->control;
        h->root = *root;
    }
    running = int(helpers.size());
    search_generation++;
    start_signal.notify_all();
}

void helpers_stop() {
    abort_helper_searches();
    std::unique_lock<std::mutex> lock(pool_mutex);
    done_signal.wait(lock, [] { return running == 0; });
}
