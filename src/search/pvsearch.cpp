// Principal-variation nodes, and the excluded-move probe and singular test that the singular
// extension rests on.
#include <cstdlib>

#include "eval/evaluate.h"
#include "movegen/attacks.h"
#include "movegen/picker.h"
#include "search/move_step.h"
#include "search/node.h"
#include "search/node_list.h"
#include "search/params.h"
#include "search/static_eval.h"
#include "search/stats.h"
#include "search/supervise.h"
#include "search/tables.h"
#include "search/tt.h"

// Searches open-window nodes and tests whether the hash move stands alone. With depth left,
// search_pv goes to pv_search, otherwise to quiescence. pv_search reads the table, may run
// singular_test, then walks the moves, calling search_zw for zero windows and search_pv for open
// ones. singular_test uses excluded_search to find a missing or weak hash move and then to look
// for a rival to it. Both share ordering.static_eval[ply], which pv_search must fill before the
// test.
int search_pv(SearchThread* t, int alpha, int beta, int depth, bool in_check, PvLine* line) {
    if (depth > 0) return pv_search(t, alpha, beta, depth, in_check, line);
    if (in_check) return qsearch_check(t, alpha, beta, 0, line, true);
    return qsearch(t, alpha, beta, 0, line, true);
}

int pv_search(SearchThread* t, int alpha, int beta, int depth, bool in_check, PvLine* line) {
    Position* pos = &t->pos;
    int alpha0 = alpha;
    bool inside = std::abs(alpha) < SCORE_EVAL_LIMIT;
    line->length = 0;
    search_tick(t);
    if (search_aborted(t)) return 0;
    int table_score;
    if (table_cut(t, depth, alpha, beta, &table_score)) return table_score;
    int best = -SCORE_INF;
    Move best_move = 0;

    StoredNode node;
    TransEntry stored;
    if (TransEntry* entry = tt_probe(t->tt, pos->key, &stored)) {
        read_stored_node(entry, t, &node);
    } else {
        node.hash_move = 0;
        node.move_depth = 0;
        node.value = static_eval(t);
    }
    Move hash_move = node.hash_move;
    int move_depth = node.move_depth;
    int v = node.value;
    int ply = pos->ply;
    t->ordering.static_eval[ply] = v;
    if (ply >= MAX_PLY - 1) return v;
    gain_update(&t->ordering, pos);

    int us = pos->side;
    Bitboard pinned = pinned_pieces(pos, us);
    Bitboard candidates = discovered_candidates(pos, us);
    bool singular = false;
    // Must precede start_node_list, because the test may replace hash_move, which the list is
    // seeded with.
    if (depth >= t->params->singular_depth && inside) singular = singular_test(t, &hash_move, &move_depth, depth, alpha, in_check);

    MoveList list;
    start_node_list(&list, t, in_check ? SEQ_EVASIONS : SEQ_MAIN, hash_move, alpha, depth, pinned);
    int row = lmr_index(depth);
    NodeMove next{};
    PvLine child;
    int score;
    while (next_node_move(t, &list, candidates, singular, depth, &next, &score, &child)) {
        if (!next.repeats) {
            const int new_depth = next.depth;
            const bool check = next.check;
            bool reducible = new_depth < depth && !check && stage_code(&list) == STAGE_QUIETS;
            do_move(t, next.move);
            // Tests best, not the move number: a repetition scored first already sets best, so the
            // next move starts with a zero window.
            if (best == -SCORE_INF) {
                score = -search_pv(t, -beta, -alpha, new_depth, check, &child);
            } else {
                int search_depth =
                    reducible ? new_depth - t->params->lmr_pv[row][lmr_index(next.number)] : new_depth;
                score = -search_zw(t, -alpha, search_depth, check, &child, false);
                bool done = false;
                // A reduced search that stays at or below alpha is final. Otherwise the move must
                // beat alpha again at new_depth before it earns the open window: with new_depth 8
                // and a reduction of 2, depth 6, then 8, then 8 open.
                if (search_depth < new_depth) {
                    if (score <= alpha)
                        done = true;
                    else
                        score = -search_zw(t, -alpha, new_depth, check, &child, false);
                }
                if (!done && score > alpha) score = -search_pv(t, -beta, -alpha, new_depth, check, &child);
            }
            undo_move(t, next.move);
        }
        if (score > best) {
            best = score;
            build_pv(next.move, line, &child);
            if (score > alpha) {
                best_move = next.move;
                if (score >= beta) break;
                alpha = score;
            }
        }
    }
    if (best == -SCORE_INF) best = in_check ? mated_score(ply) : t->eval.draw_score[us];
    // Comes before the cutoff record and the table store, so that scores from an unfinished search
    // reach neither.
    if (search_aborted(t)) return 0;
    if (best >= beta && best_move && !move_is_tactical(best_move))
        record_cutoff(&t->ordering, us, ply, best_move, depth);
    // Compares with the entry alpha, as alpha has risen since. For a window of 10 to 50, best 30
    // is stored as both bounds, 5 only as an upper bound and 60 only as a lower one.
    tt_store(t->tt, pos->key, best_move, depth, best > alpha0 ? best : -SCORE_INF, best < beta ? best : SCORE_INF);
    return best;
}

// Stores no table entry for this node, since a score found with a move left out does not hold for
// the position. On failure *move is unchanged.
int excluded_search(SearchThread* t, int bound, int depth, bool in_check, Move excluded, Move* move) {
    Position* pos = &t->pos;
    search_tick(t);
    if (search_aborted(t)) return 0;
    int us = pos->side;
    Bitboard pinned = pinned_pieces(pos, us);
    Bitboard candidates = discovered_candidates(pos, us);
    MoveList list;
    start_node_list(&list, t, in_check ? SEQ_EVASIONS : SEQ_MAIN, *move, bound, depth, pinned);
    int row = lmr_index(depth);
    int n = 0;
    PvLine child;
    while (MoveItem* item = next_move(pos, &list)) {
        Move m = item->move;
        // Skipped before n is raised, so the excluded move does not deepen the reductions of later
        // ones.
        if (m == excluded) continue;
        n++;
        int score;
        if (repeats_as_draw(t, m, &score, &child)) {
            if (score >= bound) {
                *move = m;
                return score;
            }
            continue;
        }
        bool check = gives_check(pos, m, candidates);
        bool late = !check && stage_code(&list) == STAGE_QUIETS;
        do_move(t, m);
        int full = depth - 1;
        int search_depth = late ? full - t->params->lmr_zw[row][lmr_index(n)] : full;
        // For bound 50 the child gets -49: it must return -50 or less for the move to reach 50.
        score = -search_zw(t, 1 - bound, search_depth, check, &child, false);
        if (score >= bound && search_depth < full) score = -search_zw(t, 1 - bound, full, check, &child, false);
        undo_move(t, m);
        if (score >= bound) {
            *move = m;
            return score;
        }
    }
    return -SCORE_INF;
}

bool singular_test(SearchThread* t, Move* hash_move, int* move_depth, int depth, int bound, bool in_check) {
    int h = depth / 2;
    int ply = t->pos.ply;
    int32_t* static_eval = t->ordering.static_eval;
    const int singular_margin = t->params->singular_margin;
    if (*hash_move == 0 || *move_depth < h || static_eval[ply] < bound - singular_margin) {
        // Internal iterative deepening: find a move that reaches the bound at half depth, else
        // one that reaches the singular margin below it.
        for (int margin = 0; margin <= singular_margin; margin += singular_margin) {
            int s = excluded_search(t, bound - margin, h, in_check, 0, hash_move);
            if (s >= bound - margin) {
                *move_depth = h;
                // The probe's score becomes the node value that the singular check below measures
                // from.
                static_eval[ply] = s;
                break;
            }
        }
    }
    // A failed probe ends the test only if the hash move is missing or too shallow; a deep enough
    // one is still checked against the old value.
    if (*hash_move == 0 || *move_depth < h) return false;
    int v = static_eval[ply];
    Move scratch = 0;
    // With v 60 and a margin of 20, the hash move is singular if no other move reaches 40. A sole
    // legal move passes too, as the probe then returns -SCORE_INF.
    return v > -SCORE_EVAL_LIMIT &&
           excluded_search(t, v - singular_margin, h, in_check, *hash_move, &scratch) < v - singular_margin;
}
