// Quiescence nodes: captures, promotions and near-horizon checks below the main search.
#include "board/bitboard.h"
#include "eval/evaluate.h"
#include "movegen/attacks.h"
#include "movegen/picker.h"
#include "search/move_step.h"
#include "search/node.h"
#include "search/node_list.h"
#include "search/static_eval.h"
#include "search/stats.h"
#include "search/supervise.h"
#include "search/tt.h"

namespace {

constexpr Bitboard CORNERS = (1ULL << A1) | (1ULL << H1) | (1ULL << A8) | (1ULL << H8);

// Probe shared by both routines: the stored move, and a cutoff on any stored bound outside
// principal-variation nodes (the quiescence search does not look at the stored depths).
// Returns true with *cut set when a bound ends the node.
bool probe_quiescence(SearchThread* t, int alpha, int beta, bool is_pv, Move* hash_move, int* cut) {
    *hash_move = 0;
    TransEntry stored;
    TransEntry* entry = tt_probe(t->tt, t->pos.key, &stored);
    if (!entry) return false;
    *hash_move = tt_entry_move(entry);
    if (is_pv) return false;
    if (entry->lower > alpha && alpha < SCORE_EVAL_LIMIT) {
        *cut = entry->lower;
        return true;
    }
    if (entry->upper < beta && beta > -SCORE_EVAL_LIMIT) {
        *cut = entry->upper;
        return true;
    }
    return false;
}

// Entry of both routines: clears the line, counts the node and probes the table. Returns true
// with *result set when the node ends here: the search was stopped, a stored bound decides, or
// the ply limit is reached (the evaluation then stands).
inline bool enter_quiescence(SearchThread* t, int alpha, int beta, bool is_pv, PvLine* line, Move* hash_move,
                             int* result) {
    line->length = 0;
    search_tick(t);
    if (search_aborted(t)) {
        *result = 0;
        return true;
    }
    if (probe_quiescence(t, alpha, beta, is_pv, hash_move, result)) return true;
    if (t->pos.ply >= MAX_PLY - 1) {
        *result = static_eval(t);
        return true;
    }
    return false;
}

// The move loop shared by both routines. best comes in as the stand pat (or -SCORE_INF in
// check); on return *best_move is the move that last raised alpha.
int search_moves_quiescence(SearchThread* t, MoveList* list, int alpha, int beta, int q, PvLine* line,
                            bool is_pv, Bitboard candidates, int best, Move* best_move) {
    Position* pos = &t->pos;
    PvLine child;
    *best_move = 0;
    while (MoveItem* item = next_move(pos, list)) {
        Move m = item->move;
        // Every move the picker gives here is searched (but for a rare repetition): its table
        // memory starts loading before the repetition and check tests.
        prefetch_move_child(t, m);
        int score;
        if (!repeats_as_draw(t, m, &score, &child)) {
            bool check = gives_check(pos, m, candidates);
            do_move(t, m, ChildPrefetch::ALREADY);
            if (check)
                score = -qsearch_check(t, -beta, -alpha, q, &child, is_pv);
            else
                score = -qsearch(t, -beta, -alpha, q - 1, &child, is_pv);
            undo_move(t, m);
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

void store_quiescence(TransTable* tt, const Position* pos, Move best_move, int best, int alpha0, int beta) {
    int upper = best < beta ? best : SCORE_INF;
    int lower = best > alpha0 ? best : -SCORE_INF;
    tt_store_quiescence(tt, pos->key, best_move, lower, upper);
}

// The moves of a quiescence node from its move sequence, searched with best the score so far (the
// stand pat; in check -SCORE_INF, so that a node without a move is mated), and its result stored
// for the window alpha0..beta it was entered with. Returns its score, 0 when the search was
// aborted.
template <bool IN_CHECK>
[[gnu::always_inline]] inline int search_quiescence_node(SearchThread* t, int sequence, Move hash_move, int alpha,
                                                         int alpha0, int beta, int q, PvLine* line, bool is_pv,
                                                         int best) {
    Position* pos = &t->pos;
    int us = pos->side;
    Bitboard pinned = pinned_pieces(pos, us);
    Bitboard candidates = discovered_candidates(pos, us);
    MoveList list;
    start_node_list(&list, t, sequence, hash_move, alpha, q, pinned);

    Move best_move;
    best = search_moves_quiescence(t, &list, alpha, beta, q, line, is_pv, candidates, best, &best_move);
    if constexpr (IN_CHECK) {
        if (best == -SCORE_INF) best = mated_score(pos->ply);
    }
    if (search_aborted(t)) return 0;
    store_quiescence(t->tt, pos, best_move, best, alpha0, beta);
    return best;
}

}  // namespace

bool cornered_lone_king(const Position* pos) {
    int us = pos->side;
    Bitboard pieces = pos->colors[us] & ~pos->pawns;
    if (pieces & (pieces - 1)) return false;  // more than the king
    int ksq = pos->king_sq[us];
    if (!(square_bit[ksq] & CORNERS)) return false;
    Bitboard around = king_attacks[ksq];
    while (around) {
        int sq = pop_lsb(around);
        if (!is_attacked(pos, pos->occupied, sq, us ^ 1)) return false;
    }
    return true;
}

int qsearch(SearchThread* t, int alpha, int beta, int q, PvLine* line, bool is_pv) {
    Position* pos = &t->pos;
    int alpha0 = alpha;
    Move hash_move;
    int cut;
    if (enter_quiescence(t, alpha, beta, is_pv, line, &hash_move, &cut)) return cut;
    if (cornered_lone_king(pos)) return t->eval.draw_score[pos->side];

    int eval = static_eval(t);
    t->ordering.static_eval[pos->ply] = eval;
    gain_update(&t->ordering, pos);

    // Stand pat.
    int best = eval;
    if (eval > alpha) {
        if (eval >= beta) return eval;
        alpha = eval;
    }

    int stage;
    if (is_pv)
        stage = q >= -1 ? SEQ_QS_PV_CHECKS : SEQ_QS_PV;
    else
        stage = q >= 0 ? SEQ_QS_CHECKS : SEQ_QS;
    return search_quiescence_node<false>(t, stage, hash_move, alpha, alpha0, beta, q, line, is_pv, best);
}

int qsearch_check(SearchThread* t, int alpha, int beta, int q, PvLine* line, bool is_pv) {
    Move hash_move;
    int cut;
    if (enter_quiescence(t, alpha, beta, is_pv, line, &hash_move, &cut)) return cut;
    return search_quiescence_node<true>(t, SEQ_EVASIONS, hash_move, alpha, alpha, beta, q, line, is_pv, -SCORE_INF);
}
