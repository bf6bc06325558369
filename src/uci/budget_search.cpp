#include "uci/budget_search.h"

#include <cstring>

#include "engine/engine.h"
#include "uci/go.h"

namespace {

// One search of pos within nodes (0: no node limit) and depth (0: no depth limit).
SearchOutcome search_with_limit(Engine& engine, const Position* pos, int nodes, int depth) {
    GoParams params;
    std::memset(&params, 0, sizeof params);
    params.nodes = nodes;
    params.depth = depth;
    prepare_search(engine, pos, &params, "");  // no input is read: the position is searched alone
    engine.main_thread().poll_interval = NODE_BUDGET_POLL_INTERVAL;
    engine.search();
    const SearchResults& r = engine.results();
    return {r.best_move, r.last_score};
}

}  // namespace

SearchOutcome search_at_node_budget(Engine& engine, const Position* pos, int nodes) {
    const SearchOutcome found = search_with_limit(engine, pos, nodes, 0);
    if (found.score != -SCORE_INF) return found;
    return search_with_limit(engine, pos, 0, 1);
}
