// The engine object: its tables, threads, book and searches.
#include "engine/engine.h"

#include "search/root.h"

Engine::Engine(const EngineOptions& options) : options_(options), pool_(&table_) {
    control_.book = &book_;
    open_book(options_.book_file);
    tt_allocate(&table_, uint64_t(options_.hash_mb));
    pool_.allocate_tables(options_.pawn_hash_mb);
    pool_.set_threads(options_.threads);
}

bool Engine::set_hash(uint64_t mb) { return tt_allocate(&table_, mb); }

void Engine::set_pawn_hash(int mb) { pool_.set_pawn_hash(mb); }

void Engine::set_threads(int count) { pool_.set_threads(count); }

void Engine::open_book(const std::string& file) { book_open(&book_, file.c_str()); }

void Engine::new_game() { tt_clear(&table_); }

void Engine::clear_tables() {
    tt_erase(&table_);
    pool_.clear_tables();
}

void Engine::start_search(const Position* pos, const EvalContext& eval, int64_t poll_interval) {
    start_thread(&pool_.main(), &control_, pos, eval, poll_interval);
}

void Engine::search() { iterative_deepening(&pool_.main()); }
