// The results of a search and its principal-variation lines.
#include "search/state.h"

#include <cstring>

void reset_results(SearchControl* control) {
    const SearchLimits& limits = control->limits;
    SearchResults& r = control->results;
    r = SearchResults{};
    r.best_score = r.last_score = r.score_before_last = -SCORE_INF;
    r.time_limit = limits.soft_limit;
    r.node_stop = limits.nodes_limited ? uint64_t(limits.node_limit) : NO_NODE_LIMIT;
    r.last_info_time = limits.start_time;
    control->helper_nodes.store(0, std::memory_order_relaxed);
    control->helper_tb_hits.store(0, std::memory_order_relaxed);
}

namespace {
int clamp_length(int length, int limit) { return length < 0 ? 0 : (length > limit ? limit : length); }
}  // namespace

void build_pv(Move move, PvLine* dest, const PvLine* child) {
    // The child's moves follow the new one, so at most the line's capacity less one fit.
    int n = clamp_length(child->length, MAX_PLY);
    std::memmove(dest->moves + 1, child->moves, n * sizeof(Move));
    dest->moves[0] = move;
    dest->length = n + 1;
}

void copy_pv(PvLine* dest, const PvLine* src) {
    int n = clamp_length(src->length, MAX_PLY + 1);
    std::memmove(dest->moves, src->moves, n * sizeof(Move));
    dest->length = n;
}
