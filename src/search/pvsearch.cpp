#include "search/pvsearch.h"

#include <cstdlib>

#include "board/makemove.h"
#include "eval/evaluate.h"
#include "movegen/attacks.h"
#include "movegen/picker.h"
#include "search/node_list.h"
#include "search/qsearch.h"
#include "search/stats.h"
#include "search/tables.h"
#include "search/tt.h"
#include "search/zwsearch.h"
#include "uci/supervise.h"

namespace {

inline int min63(int x) { return x < 63 ? x : 63; }

}  // namespace

int search_pv(Position* pos, int alpha, int beta, int depth, int in_check, PvLine* line) {
    if (depth > 0) return pv_search(pos, alpha, beta, depth, in_check, line);
    if (in_check) return qsearch_check(pos, alpha, beta, 0, line, 1);
    return qsearch(pos, alpha, beta, 0, line, 1);
}

int pv_search(Position* pos, int alpha, int beta, int depth, int in_check, PvLine* line) {
    int alpha0 = alpha;
    int inside = std::abs(alpha) < 32000;
    line->length = 0;
    search_tick(pos);
    if (search_info.thinking_status == ABORTED) return 0;
    int table_score;
    if (table_cut(pos, depth, alpha, beta, &table_score)) return table_score;
    int best = -SCORE_INF;
    Move best_move = 0;

    Move hash_move = 0;
    int move_depth = 0;
    int v;
    TransEntry* entry = tt_probe(pos->key);
    if (entry) {
        hash_move = entry->data & TT_MOVE_MASK;
        move_depth = entry->move_depth;
        if (entry->lower != -SCORE_INF) {
            v = entry->lower;
        } else if (entry->upper != SCORE_INF) {
            v = entry->upper;
        } else {
            v = evaluate(pos);
            move_depth = 0;
        }
    } else {
        v = evaluate(pos);
    }
    int ply = pos->ply;
    static_eval[ply] = v;
    if (ply >= MAX_PLY - 1) return v;
    gain_update(pos);

    int us = pos->side;
    Bitboard pinned = pinned_pieces(pos, us);
    Bitboard candidates = discovered_candidates(pos, us);
    int singular = 0;
    if (depth >= 8 && inside) singular = singular_test(pos, &hash_move, &move_depth, depth, alpha, in_check);

    MoveList list;
    start_node_list(&list, pos, in_check ? SEQ_EVASIONS : SEQ_MAIN, hash_move, alpha, depth, pinned);
    int row = min63(depth);
    int n = 0;
    PvLine child;
    while (MoveItem* item = next_move(pos, &list)) {
        Move m = item->move;
        n++;
        int score;
        if (move_repeats(pos, m)) {
            score = draw_score[us];
            child.length = 0;
        } else {
            int check = gives_check(pos, m, candidates);
            int new_depth = (singular && n == 1) ? depth : depth - 1;
            int reducible = new_depth < depth && !check && stage_code(&list) == STAGE_QUIETS;
            UndoRecord undo;
            prefetch_child(pos, m);
            make_move(pos, &undo, m);
            if (best == -SCORE_INF) {
                score = -search_pv(pos, -beta, -alpha, new_depth, check, &child);
            } else {
                int search_depth = reducible ? new_depth - lmr_pv[row][min63(n)] : new_depth;
                score = -search_zw(pos, -alpha, search_depth, check, &child, 0);
                int done = 0;
                if (search_depth < new_depth) {
                    if (score <= alpha)
                        done = 1;
                    else
                        score = -search_zw(pos, -alpha, new_depth, check, &child, 0);
                }
                if (!done && score > alpha) score = -search_pv(pos, -beta, -alpha, new_depth, check, &child);
            }
            unmake_move(pos, &undo);
        }
        if (score > best) {
            best = score;
            build_pv(m, line, &child);
            if (score > alpha) {
                best_move = m;
                if (score >= beta) break;
                alpha = score;
            }
        }
    }
    if (best == -SCORE_INF) best = in_check ? ply - SCORE_INF : draw_score[us];
    if (search_info.thinking_status == ABORTED) return 0;
    if (best >= beta && best_move && !move_is_tactical(best_move)) record_cutoff(us, ply, best_move, depth);
    tt_store(pos->key, best_move, depth, best > alpha0 ? best : -SCORE_INF, best < beta ? best : SCORE_INF);
    return best;
}

int excluded_search(Position* pos, int bound, int depth, int in_check, Move excluded, Move* move) {
    search_tick(pos);
    if (search_info.thinking_status == ABORTED) return 0;
    int us = pos->side;
    Bitboard pinned = pinned_pieces(pos, us);
    Bitboard candidates = discovered_candidates(pos, us);
    MoveList list;
    start_node_list(&list, pos, in_check ? SEQ_EVASIONS : SEQ_MAIN, *move, bound, depth, pinned);
    int row = min63(depth);
    int n = 0;
    PvLine child;
    while (MoveItem* item = next_move(pos, &list)) {
        Move m = item->move;
        if (m == excluded) continue;
        n++;
        int score;
        if (move_repeats(pos, m)) {
            score = draw_score[us];
            if (score >= bound) {
                *move = m;
                return score;
            }
            continue;
        }
        int check = gives_check(pos, m, candidates);
        int late = !check && stage_code(&list) == STAGE_QUIETS;
        UndoRecord undo;
        prefetch_child(pos, m);
        make_move(pos, &undo, m);
        int full = depth - 1;
        int search_depth = late ? full - lmr_zw[row][min63(n)] : full;
        score = -search_zw(pos, 1 - bound, search_depth, check, &child, 0);
        if (score >= bound && search_depth < full) score = -search_zw(pos, 1 - bound, full, check, &child, 0);
        unmake_move(pos, &undo);
        if (score >= bound) {
            *move = m;
            return score;
        }
    }
    return -SCORE_INF;
}

int singular_test(Position* pos, Move* hash_move, int* move_depth, int depth, int bound, int in_check) {
    int h = depth / 2;
    int ply = pos->ply;
    if (*hash_move == 0 || *move_depth < h || static_eval[ply] < bound - 20) {
        // Internal iterative deepening: find a move that reaches the bound at half depth, else
        // one that reaches 20 below it.
        for (int margin = 0; margin <= 20; margin += 20) {
            int s = excluded_search(pos, bound - margin, h, in_check, 0, hash_move);
            if (s >= bound - margin) {
                *move_depth = h;
                static_eval[ply] = s;
                break;
            }
        }
    }
    if (*hash_move == 0 || *move_depth < h) return 0;
    int v = static_eval[ply];
    Move scratch = 0;
    if (v > -32000 && excluded_search(pos, v - 20, h, in_check, *hash_move, &scratch) < v - 20) return 1;
    return 0;
}
