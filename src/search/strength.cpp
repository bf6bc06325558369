#include "search/strength.h"

#include <algorithm>
#include <cmath>

#include "eval/evaluate.h"
#include "movegen/attacks.h"
#include "search/move_step.h"
#include "search/node.h"
#include "search/state.h"
#include "search/stats.h"
#include "search/supervise.h"
#include "search/time_rules.h"
#include "search/tt.h"
#include "util/clock.h"

namespace {

// The rating scale: each anchor gives the depth, node budget and spread at one rating; ratings
// between two anchors take the depth and spread on the straight line between them and the node
// budget on the geometric one.
struct LevelAnchor {
    int elo;
    int depth;
    double nodes;
    int spread_cp;
};

// A depth and a node count no search at a playing time control reaches: full strength.
constexpr int FULL_DEPTH = 64;
constexpr double FULL_NODES = 1e9;

constexpr LevelAnchor LEVEL_ANCHORS[] = {
    {1320, 2, 600, 220},
    {1500, 2, 1500, 170},
    {2000, 8, 200000, 40},
    {2500, FULL_DEPTH, FULL_NODES, 0},
    {2850, FULL_DEPTH, FULL_NODES, 0},
};
constexpr int ANCHOR_COUNT = int(sizeof LEVEL_ANCHORS / sizeof LEVEL_ANCHORS[0]);

// Iterations every level completes before its node budget counts: two full plies see every mate
// in one on either side, whatever the quiescence search tries.
constexpr int MIN_DEPTH = 2;
// Nodes between two looks at the clock and the input during a limited search; the budgets of the
// low levels are only a few thousand nodes.
constexpr int64_t LIMITED_POLL_INTERVAL = 512;
// Completed iterations with a mate score after which searching deeper changes nothing.
constexpr int MATE_ITERATIONS_ENOUGH = 2;

// The score of root move m at this depth. While best is still -SCORE_INF the move gets an open
// window; later moves a zero-window test at best - spread first, and an exact score only when they
// pass it (*exact tells which).
int score_root_move(SearchThread* t, Move m, Bitboard candidates, int depth, int best, int spread, int* exact,
                    PvLine* child) {
    Position* pos = &t->pos;
    bool check = gives_check(pos, m, candidates);
    int new_depth = check ? depth : depth - 1;
    int threshold = best - spread;
    bool open = best == -SCORE_INF || threshold <= -SCORE_MATE_BOUND;
    int score;
    if (repeats_as_draw(t, m, &score, child)) {
        *exact = open || score > threshold;
        return score;
    }
    do_move(t, m);
    if (open) {
        score = -search_pv(t, -SCORE_INF, SCORE_INF, new_depth, check, child);
        *exact = 1;
    } else {
        score = -search_zw(t, -threshold, new_depth, check, child, false);
        if (score > threshold && !search_aborted(t))
            score = -search_pv(t, -SCORE_INF, -threshold, new_depth, check, child);
        *exact = score > threshold;
    }
    undo_move(t, m);
    return score;
}

// Root indexes from the best score of the last iteration down; exact scores before bounds.
void order_by_scores(const RootScores* s, int* order, int count) {
    std::stable_sort(order, order + count, [s](int a, int b) {
        if (s->exact[a] != s->exact[b]) return s->exact[a] > s->exact[b];
        return s->score[a] > s->score[b];
    });
}

// True when the thinking search has done what its level and the clock allow after this iteration.
bool enough_after_iteration(const SearchThread* t, int depth, int max_depth, int64_t node_budget) {
    const SearchControl* control = t->control;
    const SearchLimits& limits = control->limits;
    const SearchResults& r = control->results;
    if (control->status != THINKING) return false;
    if (depth >= max_depth) return true;
    if (depth < MIN_DEPTH) return false;
    if (t->nodes >= uint64_t(node_budget)) return true;
    if (r.root_move_count == 1 || r.mate_iterations >= MATE_ITERATIONS_ENOUGH) return true;
    return limits.time_limited && past_half_time(limits, now_ms());
}

}  // namespace

bool strength_search_wanted(const SearchOptions& options) {
    if (!options.limit_strength) return false;
    StrengthLevel level = strength_level(options.elo);
    return level.spread_cp > 0 || level.max_depth < FULL_DEPTH || level.max_nodes < int64_t(FULL_NODES);
}

StrengthLevel strength_level(int elo) {
    elo = std::clamp(elo, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX);
    int k = 0;
    while (k + 2 < ANCHOR_COUNT && elo > LEVEL_ANCHORS[k + 1].elo) k++;
    const LevelAnchor& lo = LEVEL_ANCHORS[k];
    const LevelAnchor& hi = LEVEL_ANCHORS[k + 1];
    double t = double(elo - lo.elo) / double(hi.elo - lo.elo);
    StrengthLevel level;
    level.max_depth = int(std::lround(lo.depth + t * (hi.depth - lo.depth)));
    level.max_nodes = int64_t(std::llround(lo.nodes * std::pow(hi.nodes / lo.nodes, t)));
    level.spread_cp = int(std::lround(lo.spread_cp + t * (hi.spread_cp - lo.spread_cp)));
    return level;
}

int strength_choose(const int* scores, const int* exact, int count, int spread_cp,
                    const std::function<uint64_t()>& random_word) {
    int best = -1;
    for (int i = 0; i < count; i++)
        if (exact[i] && (best < 0 || scores[i] > scores[best])) best = i;
    if (best < 0) return 0;
    int top = scores[best];
    if (top >= SCORE_MATE_BOUND || top <= -SCORE_MATE_BOUND || spread_cp <= 0) return best;
    int chosen = -1;
    int64_t chosen_value = 0;
    for (int i = 0; i < count; i++) {
        if (!exact[i] || scores[i] < top - spread_cp) continue;
        if (scores[i] <= -SCORE_MATE_BOUND && top > -SCORE_MATE_BOUND) continue;
        int64_t value = int64_t(scores[i]) + int64_t(random_word() % uint64_t(spread_cp + 1));
        if (chosen < 0 || value > chosen_value) {
            chosen = i;
            chosen_value = value;
        }
    }
    return chosen;
}

void strength_search(SearchThread* t, MoveList* list) {
    SearchControl* control = t->control;
    const SearchLimits& limits = control->limits;
    SearchResults& r = control->results;
    Position* pos = &t->pos;
    RootScores& done = t->strength_done;
    RootScores& running = t->strength_running;
    StrengthLevel level = strength_level(limits.options.elo);
    int max_depth = level.max_depth;
    if (limits.depth_limited && limits.max_depth < max_depth) max_depth = limits.max_depth;
    if (max_depth < 1) max_depth = 1;
    int64_t node_budget = level.max_nodes;
    if (limits.nodes_limited && limits.node_limit < node_budget) node_budget = limits.node_limit;
    if (t->poll_interval > LIMITED_POLL_INTERVAL) t->poll_interval = LIMITED_POLL_INTERVAL;

    int count = list->count;
    int order[MAX_ROOT_MOVES];
    for (int i = 0; i < count; i++) order[i] = i;
    std::stable_sort(order, order + count,
                     [list](int a, int b) { return list->items[a].score > list->items[b].score; });

    Bitboard candidates = discovered_candidates(pos, pos->side);
    int completed = 0;
    PvLine child;
    for (int depth = 1; depth <= max_depth; depth++) {
        pos->ply = 0;
        t->ordering.static_eval[0] = -SCORE_INF;
        r.iteration_depth = depth;
        r.best_score = -SCORE_INF;
        int best = -SCORE_INF;
        int scored = 0;
        for (int k = 0; k < count; k++) {
            int i = order[k];
            Move m = list->items[i].move;
            child.length = 0;
            int score =
                score_root_move(t, m, candidates, depth, best, level.spread_cp, &running.exact[i], &child);
            if (search_aborted(t)) break;
            running.score[i] = score;
            build_pv(m, &running.line[i], &child);
            scored++;
            if (score > best) best = r.best_score = score;
        }
        if (search_aborted(t)) {
            // Stopped inside the first iteration: the moves it scored are all there is.
            if (completed == 0 && scored > 0) {
                for (int k = 0; k < count; k++) done.exact[order[k]] = 0;
                for (int k = 0; k < scored; k++) {
                    int i = order[k];
                    done.score[i] = running.score[i];
                    done.exact[i] = running.exact[i];
                    copy_pv(&done.line[i], &running.line[i]);
                }
                completed = depth;
            }
            break;
        }
        for (int i = 0; i < count; i++) {
            done.score[i] = running.score[i];
            done.exact[i] = running.exact[i];
            copy_pv(&done.line[i], &running.line[i]);
        }
        completed = depth;
        order_by_scores(&done, order, count);
        r.score_before_last = r.last_score;
        r.last_score = best;
        if (best >= SCORE_MATE_BOUND || best <= -SCORE_MATE_BOUND) r.mate_iterations++;
        tt_store_pv(t, &done.line[order[0]], depth);
        print_pv_info(t, &done.line[order[0]], depth, -SCORE_INF, SCORE_INF, best);
        if (depth == MIN_DEPTH || (depth < MIN_DEPTH && depth == max_depth)) {
            // From here on the level's node budget also ends an iteration that has run over it.
            r.node_stop = uint64_t(node_budget);
        }
        if (enough_after_iteration(t, depth, max_depth, node_budget)) {
            control->status = ABORTED;
            break;
        }
    }
    if (completed == 0) return;  // nothing scored: the caller plays its fallback move

    int chosen = strength_choose(done.score, done.exact, count, level.spread_cp, [control] { return control->random(); });
    r.best_move = list->items[chosen].move;
    r.ponder_move = done.line[chosen].length > 1 ? done.line[chosen].moves[1] : 0;
    // The last progress line is the move played, with the nodes of the whole search.
    print_pv_info(t, &done.line[chosen], completed, -SCORE_INF, SCORE_INF, done.score[chosen]);
}
