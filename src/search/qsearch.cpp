#include "search/qsearch.h"

#include "board/bitboard.h"
#include "board/makemove.h"
#include "eval/evaluate.h"
#include "movegen/attacks.h"
#include "movegen/picker.h"
#include "search/node_list.h"
#include "search/stats.h"
#include "search/tt.h"
#include "search/zwsearch.h"
#include "uci/supervise.h"

namespace {

constexpr Bitboard CORNERS = (1ULL << A1) | (1ULL << H1) | (1ULL << A8) | (1ULL << H8);

// Probe shared by both routines: the stored move, and a cutoff on any stored bound outside
// principal-variation nodes (the quiescence search does not look at the stored depths).
// Returns 1 with *cut set when a bound ends the node.
int probe_quiescence(const Position* pos, int alpha, int beta, int is_pv, Move* hash_move, int* cut) {
    *hash_move = 0;
    TransEntry* entry = tt_probe(pos->key);
    if (!entry) return 0;
    *hash_move = entry->data & TT_MOVE_MASK;
    if (is_pv) return 0;
    if (entry->lower > alpha && alpha < 32000) {
        *cut = entry->lower;
        return 1;
    }
    if (entry->upper < beta && beta > -32000) {
        *cut = entry->upper;
        return 1;
    }
    return 0;
}

// Entry of both routines: clears the line, counts the node and probes the table. Returns 1 with
// *result set when the node ends here: the search was stopped, a stored bound decides, or the
// ply limit is reached (the evaluation then stands).
inline int enter_quiescence(Position* pos, int alpha, int beta, int is_pv, PvLine* line, Move* hash_move,
                            int* result) {
    line->length = 0;
    search_tick(pos);
    if (search_info.thinking_status == ABORTED) {
        *result = 0;
        return 1;
    }
    if (probe_quiescence(pos, alpha, beta, is_pv, hash_move, result)) return 1;
    if (pos->ply >= MAX_PLY - 1) {
        *result = evaluate(pos);
        return 1;
    }
    return 0;
}

// The move loop shared by both routines. best comes in as the stand pat (or -SCORE_INF in
// check); on return *best_move is the move that last raised alpha.
int search_moves_quiescence(Position* pos, MoveList* list, int alpha, int beta, int q, PvLine* line,
                            int is_pv, Bitboard candidates, int best, Move* best_move) {
    PvLine child;
    *best_move = 0;
    while (MoveItem* item = next_move(pos, list)) {
        Move m = item->move;
        int score;
        if (move_repeats(pos, m)) {
            score = draw_score[pos->side];
            child.length = 0;
        } else {
            int check = gives_check(pos, m, candidates);
            UndoRecord undo;
            prefetch_child(pos, m);
            make_move(pos, &undo, m);
            if (check)
                score = -qsearch_check(pos, -beta, -alpha, q, &child, is_pv);
            else
                score = -qsearch(pos, -beta, -alpha, q - 1, &child, is_pv);
            unmake_move(pos, &undo);
        }
        if (score > best) {
            best = score;
            build_pv(m, line, &child);
            if (score > alpha) {
                *best_move = m;
                if (score >= beta) break;
                alpha = score;
            }
        }
    }
    return best;
}

void store_quiescence(const Position* pos, Move best_move, int best, int alpha0, int beta) {
    int upper = best < beta ? best : SCORE_INF;
    int lower = best > alpha0 ? best : -SCORE_INF;
    tt_store_quiescence(pos->key, best_move, lower, upper);
}

}  // namespace

int cornered_lone_king(const Position* pos) {
    int us = pos->side;
    Bitboard pieces = pos->colors[us] & ~pos->pawns;
    if (pieces & (pieces - 1)) return 0;  // more than the king
    int ksq = pos->king_sq[us];
    if (!(square_bit[ksq] & CORNERS)) return 0;
    Bitboard around = king_attacks[ksq];
    while (around) {
        int sq = pop_lsb(around);
        if (!is_attacked(pos, pos->occupied, sq, us ^ 1)) return 0;
    }
    return 1;
}

int qsearch(Position* pos, int alpha, int beta, int q, PvLine* line, int is_pv) {
    int alpha0 = alpha;
    Move hash_move;
    int cut;
    if (enter_quiescence(pos, alpha, beta, is_pv, line, &hash_move, &cut)) return cut;
    if (cornered_lone_king(pos)) return draw_score[pos->side];

    int eval = evaluate(pos);
    static_eval[pos->ply] = eval;
    gain_update(pos);

    // Stand pat.
    int best = eval;
    if (eval > alpha) {
        if (eval >= beta) return eval;
        alpha = eval;
    }

    int us = pos->side;
    Bitboard pinned = pinned_pieces(pos, us);
    Bitboard candidates = discovered_candidates(pos, us);
    int stage;
    if (is_pv)
        stage = q >= -1 ? SEQ_QS_PV_CHECKS : SEQ_QS_PV;
    else
        stage = q >= 0 ? SEQ_QS_CHECKS : SEQ_QS;
    MoveList list;
    start_node_list(&list, pos, stage, hash_move, alpha, q, pinned);

    Move best_move;
    best = search_moves_quiescence(pos, &list, alpha, beta, q, line, is_pv, candidates, best, &best_move);
    if (search_info.thinking_status == ABORTED) return 0;
    store_quiescence(pos, best_move, best, alpha0, beta);
    return best;
}

int qsearch_check(Position* pos, int alpha, int beta, int q, PvLine* line, int is_pv) {
    int alpha0 = alpha;
    Move hash_move;
    int cut;
    if (enter_quiescence(pos, alpha, beta, is_pv, line, &hash_move, &cut)) return cut;

    int us = pos->side;
    Bitboard pinned = pinned_pieces(pos, us);
    Bitboard candidates = discovered_candidates(pos, us);
    MoveList list;
    start_node_list(&list, pos, SEQ_EVASIONS, hash_move, alpha, q, pinned);

    Move best_move;
    int best = search_moves_quiescence(pos, &list, alpha, beta, q, line, is_pv, candidates, -SCORE_INF,
                                       &best_move);
    if (best == -SCORE_INF) best = pos->ply - SCORE_INF;  // checkmated
    if (search_info.thinking_status == ABORTED) return 0;
    store_quiescence(pos, best_move, best, alpha0, beta);
    return best;
}
