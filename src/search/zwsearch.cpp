// Zero-window nodes: the window (beta - 1, beta), with all the selectivity of the engine.
#include <cstdlib>

#include "board/draw.h"
#include "eval/evaluate.h"
#include "movegen/attacks.h"
#include "movegen/picker.h"
#include "movegen/see.h"
#include "search/margins.h"
#include "search/move_step.h"
#include "search/node.h"
#include "search/node_list.h"
#include "search/params.h"
#include "search/static_eval.h"
#include "search/stats.h"
#include "search/supervise.h"
#include "search/tables.h"
#include "search/tt.h"

namespace {

// Probe of the zero-window searches. Returns true with *cut set when a stored bound of enough
// depth decides the node; otherwise fills node from the entry (or the evaluation).
bool probe_zero_window(SearchThread* t, int beta, int depth, StoredNode* node, int* cut) {
    TransEntry stored;
    TransEntry* entry = tt_probe(t->tt, t->pos.key, &stored);
    if (!entry) {
        node->hash_move = 0;
        node->move_depth = 0;
        node->value = static_eval(t);
        return false;
    }
    if (entry->lower_depth >= depth && entry->lower >= beta && beta < SCORE_EVAL_LIMIT) {
        *cut = entry->lower;
        return true;
    }
    if (entry->upper_depth >= depth && entry->upper < beta && beta >= -SCORE_EVAL_LIMIT) {
        *cut = entry->upper;
        return true;
    }
    read_stored_node(entry, t, node);
    return false;
}

// Entry of both zero-window searches: clears the line, counts the node, probes the table and
// the tablebases and records the ply's static value. Returns true with *result set when the
// node ends here: the search was stopped, a stored bound or the tablebases decide, or the ply
// limit is reached.
inline bool enter_zero_window(SearchThread* t, int beta, int depth, PvLine* line, StoredNode* node, int* result) {
    line->length = 0;
    search_tick(t);
    if (search_aborted(t)) {
        *result = 0;
        return true;
    }
    if (probe_zero_window(t, beta, depth, node, result)) return true;
    if (table_cut(t, depth, beta - 1, beta, result)) return true;
    int ply = t->pos.ply;
    t->ordering.static_eval[ply] = node->value;
    if (ply >= MAX_PLY - 1) {
        *result = node->value;
        return true;
    }
    gain_update(&t->ordering, &t->pos);
    return false;
}

// Would the piece of move m, standing on its destination, defend against the threat on the
// threat square (or is it the threatened piece moving away)?
bool meets_threat(const Position* pos, Move m, Bitboard threat) {
    int from = move_from(m);
    int to = move_to(m);
    if (square_bit[from] & threat) return true;
    Bitboard occ = pos->occupied ^ square_bit[from];
    Bitboard reach = 0;
    switch (move_piece(m)) {
    case PAWN: reach = pawn_attacks[to][pos->side]; break;
    case KNIGHT: reach = knight_attacks[to]; break;
    case BISHOP: reach = bishop_attacks(to, occ); break;
    case ROOK: reach = rook_attacks(to, occ); break;
    case QUEEN: reach = queen_attacks(to, occ); break;
    default: break;  // a king move never escapes
    }
    return (reach & threat) != 0;
}

// ---- The pruning before the move loop, of a node not in check whose beta lies inside the
// evaluation's range. v is the node value (a stored bound or the evaluation).

// Razoring: far below beta, a quiescence probe at beta less the margin decides, for a node
// without a stored move that a move (not a pass) led to. Returns true with *result set when the
// probe stays below its bound.
bool razor(SearchThread* t, int beta, int v, int margin, Move hash_move, int* result) {
    if (hash_move != 0 || t->pos.last_move == 0) return false;
    int r = beta - margin - t->params->razor_extra_margin;
    if (v >= r) return false;
    PvLine probe_line;
    int s = qsearch(t, r - 1, r, 0, &probe_line, false);
    if (s >= r) return false;
    *result = s;
    return true;
}

// The null move, verified by a shallower search for a side with fewer than two pieces: the side
// to move passes, and a reduced search of the reply decides whether the node reaches beta anyway.
// A pass that repeats a position scores the draw. Returns true with *result set when the node is
// cut; otherwise sets *threat to the destination square of the best reply found (when any).
bool null_move_cut(SearchThread* t, int beta, int depth, int v, int* result, Bitboard* threat) {
    const Position* pos = &t->pos;
    int us = pos->side;
    prefetch_null_child(t);
    if (null_move_repeats(pos)) {
        int d = t->eval.draw_score[us];
        if (d < beta) return false;
        *result = d;
        return true;
    }
    PvLine reply;
    const ParamSet& p = *t->params;
    do_null_move(t, ChildPrefetch::ALREADY);
    int reduced = depth - depth / p.null_depth_divisor - (v - beta > p.null_extra_margin ? 1 : 0) - p.null_base_reduction;
    int s = -search_zw(t, 1 - beta, reduced, false, &reply, true);
    undo_null_move(t);
    if (s >= beta) {
        if (depth <= p.null_verify_reduction || piece_count(pos, us) >= 2) {
            *result = s;
            return true;
        }
        // The verification's line, when it fails, gives the threat.
        int verified = search_zw(t, beta, depth - p.null_verify_reduction, false, &reply, true);
        if (verified >= beta) {
            *result = verified;
            return true;
        }
    }
    if (reply.length > 0) *threat = square_bit[move_to(reply.moves[0])];
    return false;
}

// Razoring, the static null move (far above beta, for a side with pieces) and the null move, in
// that order. Returns true with *result set when one of them ends the node; otherwise the null
// move may have set *threat.
bool prune_before_moves(SearchThread* t, int beta, int depth, int v, Move hash_move, bool no_null, int* result,
                        Bitboard* threat) {
    int margin = t->params->static_margin_per_depth2 * depth * depth;
    if (razor(t, beta, v, margin, hash_move, result)) return true;
    bool has_pieces = piece_count(&t->pos, t->pos.side) > 0;
    if (has_pieces && v - margin > beta) {
        *result = v - margin;
        return true;
    }
    if (!no_null && depth >= t->params->null_min_depth && has_pieces && v >= beta)
        return null_move_cut(t, beta, depth, v, result, threat);
    return false;
}

void store_zero_window(TransTable* tt, const Position* pos, Move move, int depth, int best, int beta) {
    tt_store(tt, pos->key, move, depth, best >= beta ? best : -SCORE_INF, best < beta ? best : SCORE_INF);
}

// The zero-window node, side to move in check or not. Not in check: razoring, the static null
// move and the null move first (prune_before_moves), then late-move pruning, futility and
// reductions in the move loop. In check: every evasion, no pruning, no reduction. Both test the
// singular extension.
template <bool InCheck>
int zero_window_node(SearchThread* t, int beta, int depth, PvLine* line, bool no_null) {
    Position* pos = &t->pos;
    int best = -SCORE_INF;
    bool inside = std::abs(beta) < SCORE_EVAL_LIMIT;
    StoredNode node;
    int cut;
    if (enter_zero_window(t, beta, depth, line, &node, &cut)) return cut;
    Move hash_move = node.hash_move;
    int move_depth = node.move_depth;
    int v = node.value;
    int ply = pos->ply;

    int us = pos->side;
    Bitboard threat = 0;
    if (!InCheck && inside && prune_before_moves(t, beta, depth, v, hash_move, no_null, &cut, &threat)) return cut;

    Bitboard pinned = pinned_pieces(pos, us);
    Bitboard candidates = discovered_candidates(pos, us);

    // Singular extension, with internal iterative deepening for a missing or shallow move.
    const ParamSet& p = *t->params;
    bool singular = false;
    if (inside && depth >= p.singular_depth) singular = singular_test(t, &hash_move, &move_depth, depth, beta - 1, InCheck);

    MoveList list;
    start_node_list(&list, t, InCheck ? SEQ_EVASIONS : SEQ_MAIN, hash_move, beta, depth, pinned);
    bool prunable = !InCheck && inside && piece_count(pos, us) >= 2;
    int row = lmr_index(depth);
    const int32_t* gain = t->ordering.gain[us];

    Move cutoff = 0;
    NodeMove next{};
    PvLine child;
    int score;
    while (next_node_move(t, &list, candidates, singular, depth, &next, &score, &child)) {
        const Move m = next.move;
        const int n = next.number;
        if (!next.repeats) {
            const bool check = next.check;
            int new_depth = next.depth;
            // Evasions are neither late quiet moves nor losing captures of the main sequence.
            Stage code = stage_code(&list);
            bool late_quiet = !InCheck && new_depth < depth && !check && code == STAGE_QUIETS;
            bool losing_capture = !InCheck && new_depth < depth && !check && code == STAGE_BAD_CAPTURES &&
                                  !(m & MOVE_PROMOTION);

            if (prunable && (late_quiet || losing_capture)) {
                // Late-move pruning, unless the move answers the null-move threat.
                if (late_quiet && n > depth * depth + p.late_move_base && best > -SCORE_MATE_BOUND) {
                    if (!threat || !meets_threat(pos, m, threat)) continue;
                }
                // Futility with move-count margins.
                int k = lmr_index(n);
                int r = new_depth - p.lmr_zw[row][k];
                int value = (losing_capture ? SEE_VALUE[move_captured(m)] : gain[stat_index(m)]) +
                            futility_margin(p.futility, r > 0 ? r : 0, k) + t->ordering.static_eval[ply];
                if (value < beta) {
                    if (r < p.futility_max_depth) {
                        if (value > best) best = value;
                        continue;
                    }
                    new_depth--;
                }
            }

            do_move(t, m);
            int search_depth = new_depth;
            if (late_quiet) {
                search_depth = new_depth - p.lmr_zw[row][lmr_index(n)];
            } else if (losing_capture) {
                int reduction = p.lmr_zw[row][lmr_index(n)];
                if (reduction > p.bad_capture_reduction_spared)
                    search_depth = new_depth - (reduction - p.bad_capture_reduction_spared);
            }
            score = -search_zw(t, 1 - beta, search_depth, check, &child, n == 1);
            if (search_depth < new_depth && score >= beta)
                score = -search_zw(t, 1 - beta, new_depth, check, &child, n == 1);
            undo_move(t, m);
        }
        if (score > best) {
            best = score;
            build_pv(m, line, &child);
            if (score >= beta) {
                cutoff = m;
                break;
            }
        }
    }
    if (best == -SCORE_INF) {
        // No move at all: checkmated, or stalemate.
        best = InCheck ? mated_score(ply) : t->eval.draw_score[us];
        cutoff = 0;
    }
    if (search_aborted(t)) return 0;
    if (!InCheck && cutoff && !move_is_tactical(cutoff)) record_cutoff(&t->ordering, us, ply, cutoff, depth);
    store_zero_window(t->tt, pos, cutoff, depth, best, beta);
    return best;
}

}  // namespace

int search_zw(SearchThread* t, int beta, int depth, bool in_check, PvLine* line, bool no_null) {
    if (in_check) {
        if (depth <= 0) return qsearch_check(t, beta - 1, beta, 0, line, false);
        return zw_search_check(t, beta, depth, line);
    }
    if (depth <= 0) return qsearch(t, beta - 1, beta, 0, line, false);
    return zw_search(t, beta, depth, line, no_null);
}

int zw_search(SearchThread* t, int beta, int depth, PvLine* line, bool no_null) {
    return zero_window_node<false>(t, beta, depth, line, no_null);
}

int zw_search_check(SearchThread* t, int beta, int depth, PvLine* line) {
    return zero_window_node<true>(t, beta, depth, line, false);
}
