#include "uci/budget_search.h"

#include <cstring>

#include "search/pool.h"
#include "search/root.h"
#include "uci/go.h"

namespace {

// One search of pos within nodes (0: no node limit) and depth (0: no depth limit).
SearchOutcome search_with_limit(const Position* pos, int nodes, int depth) {
    GoParams params;
    std::memset(&params, 0, sizeof params);
    params.nodes = nodes;
    params.depth = depth;
    prepare_search(pos, &params, "");
    search_control.poll_input = nullptr;  // no input is read: the position is searched alone
    SearchThread& main = main_thread();
    main.poll_interval = NODE_BUDGET_POLL_INTERVAL;
    iterative_deepening(&main);
    const SearchResults& r = search_control.results;
    return {r.best_move, r.last_score};
}

}  // namespace

SearchOutcome search_at_node_budget(const Position* pos, int nodes) {
    const SearchOutcome found = search_with_limit(pos, nodes, 0);
    if (found.score != -SCORE_INF) return found;
    return search_with_limit(pos, 0, 1);
}
