// The engine object: its tables, threads, book and searches.
#include "engine/engine.h"

#include "search/root.h"

// The pool and the control keep pointers to this object's own table and book, so the engine must
// stay at one address for its whole life.
Engine::Engine(const EngineOptions& options, const ActiveNet& net) : options_(options), net_(net), pool_(&table_) {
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

const ParamSet& Engine::param_set(bool with_net) const {
    if (!with_net) return hand_param_set();
    return own_net_params_ ? *own_net_params_ : net_param_set();
}

void Engine::set_net_params(const SearchParams& values) {
    // An existing set is refilled in place, so its address, which the search limits may still hold
    // from an earlier start_search, stays valid.
    if (!own_net_params_) own_net_params_ = std::make_unique<ParamSet>();
    build_param_set(own_net_params_.get(), values);
}

void Engine::evaluate_as(const Engine& other) {
    net_ = other.net_;
    // The set is copied, not shared: a later set_net_params on either engine leaves the other's
    // values alone. Without one in other, the reset makes param_set fall back to the shared set.
    if (other.own_net_params_)
        own_net_params_ = std::make_unique<ParamSet>(*other.own_net_params_);
    else
        own_net_params_.reset();
}

void Engine::start_search(const Position* pos, const EvalContext& eval, int64_t poll_interval) {
    SearchLimits& limits = control_.limits;
    // Net and parameters follow the same option, so they always match; a null net goes with the
    // hand-tuned set. Both are pointers, so what they point to must outlive the search.
    limits.net = limits.options.use_nnue ? &net_.parameters() : nullptr;
    limits.params = &param_set(limits.options.use_nnue);
    start_thread(&pool_.main(), &control_, pos, eval, poll_interval);
}

void Engine::search() { iterative_deepening(&pool_.main()); }
