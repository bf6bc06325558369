// Every search thread's record, the helper threads of a search, and the sizing of the records'
// own tables.
#include "search/pool.h"

#include <thread>

#include "eval/evaluate.h"
#include "search/root.h"
#include "search/tt.h"
#include "util/log.h"

namespace {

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

void free_own_tables(SearchThread* t) {
    pawn_table_free(&t->eval_tables.pawns);
    eval_cache_free(&t->eval_tables.cache);
}

// A helper's iterative deepening of the root list of control, numbered number: every iteration
// it does not skip, until stopped or the depth runs out.
void helper_deepening(int number, SearchThread* t, SearchControl* control, MoveList* list) {
    list->ordering = &t->ordering;
    t->pos.ply = 0;
    control->results.root_move_count = list->count;
    start_root_lines(t, control->limits.options.multi_pv, list->count);
    for (int depth = 1; depth <= MAX_ITERATION_DEPTH; depth++) {
        if (helper_skips(number, depth)) continue;
        search_iteration(t, list, depth);
        if (search_aborted(t)) break;
    }
}

}  // namespace

// One helper: its thread, its record, the "go" it searches (a copy of the main thread's
// limits with a status only stop_helpers ends) and its copy of the root list.
struct ThreadPool::Helper {
    int number;  // 1, 2, ...: how it skips iterations
    SearchThread thread;
    SearchControl control;
    MoveList root;
    std::thread worker;
};

ThreadPool::ThreadPool(TransTable* table) : table_(table), main_(std::make_unique<SearchThread>()) {
    main_->tt = table_;
    main_->pool = this;
}

ThreadPool::~ThreadPool() {
    end_helpers();
    free_own_tables(main_.get());
}

// A helper's thread: waits for each search after the one numbered seen, searches it, and
// ends when the helpers are ended.
void ThreadPool::helper_main(Helper* h, uint64_t seen) {
    log_quiet_thread();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        start_signal_.wait(lock, [&] { return exiting_ || search_generation_ != seen; });
        if (exiting_) return;
        seen = search_generation_;
        lock.unlock();
        helper_deepening(h->number, &h->thread, &h->control, &h->root);
        report_helper_nodes(&h->thread);
        lock.lock();
        if (--running_ == 0) done_signal_.notify_all();
    }
}

// The thread's own tables: a pawn table of the pool's size and an evaluation cache.
void ThreadPool::allocate_own_tables(SearchThread* t) {
    pawn_table_alloc(&t->eval_tables.pawns, pawn_hash_mb_);
    eval_cache_alloc(&t->eval_tables.cache);
}

// Stops the helpers (a search they may be running too) and joins them.
void ThreadPool::end_helpers() {
    for (auto& h : helpers_) h->control.status.store(ABORTED, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        exiting_ = true;
    }
    start_signal_.notify_all();
    for (auto& h : helpers_) h->worker.join();
    for (auto& h : helpers_) free_own_tables(&h->thread);
    helpers_.clear();
    running_ = 0;  // a helper ended before it took up its last search never counted itself off
    exiting_ = false;
}

void ThreadPool::set_threads(int count) {
    if (count - 1 == helpers_count()) return;
    end_helpers();
    for (int i = 0; i < count - 1; i++) {
        auto h = std::make_unique<Helper>();
        h->number = i + 1;
        h->thread.tt = table_;
        allocate_own_tables(&h->thread);
        helpers_.push_back(std::move(h));
    }
    for (auto& h : helpers_) h->worker = std::thread(&ThreadPool::helper_main, this, h.get(), search_generation_);
}

void ThreadPool::allocate_tables(int pawn_mb) {
    pawn_hash_mb_ = pawn_mb;
    allocate_own_tables(main_.get());
    for (auto& h : helpers_) allocate_own_tables(&h->thread);
}

void ThreadPool::set_pawn_hash(int mb) {
    pawn_hash_mb_ = mb;
    pawn_table_alloc(&main_->eval_tables.pawns, mb);
    for (auto& h : helpers_) pawn_table_alloc(&h->thread.eval_tables.pawns, mb);
}

void ThreadPool::clear_tables() {
    auto clear = [](SearchThread* t) {
        pawn_table_clear(&t->eval_tables.pawns);
        eval_cache_clear(&t->eval_tables.cache);
    };
    clear(main_.get());
    for (auto& h : helpers_) clear(&h->thread);
}

void ThreadPool::start_helpers(const SearchThread* main, const MoveList* root) {
    if (helpers_.empty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& h : helpers_) {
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
    running_ = int(helpers_.size());
    search_generation_++;
    start_signal_.notify_all();
}

void ThreadPool::stop_helpers() {
    for (auto& h : helpers_) h->control.status.store(ABORTED, std::memory_order_relaxed);
    std::unique_lock<std::mutex> lock(mutex_);
    done_signal_.wait(lock, [this] { return running_ == 0; });
}
