#include "search/zwsearch.h"

#include <cstdlib>

#include "board/keys.h"
#include "board/makemove.h"
#include "eval/evaluate.h"
#include "movegen/attacks.h"
#include "movegen/picker.h"
#include "search/pvsearch.h"
#include "search/margins.h"
#include "search/node_list.h"
#include "search/qsearch.h"
#include "search/stats.h"
#include "search/tables.h"
#include "search/tt.h"
#include "uci/supervise.h"

namespace {

// Exchange values of the captured piece, as the static exchange evaluation counts them.
constexpr int EXCHANGE_VALUE[8] = {0, 100, 325, 325, 500, 976, 10000, 0};

inline int min63(int x) { return x < 63 ? x : 63; }

// 1 when key occurs among the keys of the same side to move since the last irreversible move,
// looking back from two plies before the position reached by one more ply.
int key_repeats(const Position* pos, uint64_t key) {
    int stop = pos->key_count - pos->fifty;
    if (stop < 0) stop = 0;  // a shortened history holds nothing older
    for (int i = pos->key_count - 3; i >= stop; i -= 2)
        if (pos->key_history[i] == key) return 1;
    return 0;
}

struct NodeProbe {
    Move hash_move;
    int move_depth;
    int value;  // the node value: a stored bound, else the evaluation
};

// Probe of the zero-window searches. Returns 1 with *cut set when a stored bound of enough
// depth decides the node.
int probe_zero_window(Position* pos, int beta, int depth, NodeProbe* probe, int* cut) {
    TransEntry* entry = tt_probe(pos->key);
    if (!entry) {
        probe->hash_move = 0;
        probe->move_depth = 0;
        probe->value = evaluate(pos);
        return 0;
    }
    if (entry->lower_depth >= depth && entry->lower >= beta && beta < 32000) {
        *cut = entry->lower;
        return 1;
    }
    if (entry->upper_depth >= depth && entry->upper < beta && beta >= -32000) {
        *cut = entry->upper;
        return 1;
    }
    probe->hash_move = entry->data & TT_MOVE_MASK;
    probe->move_depth = entry->move_depth;
    if (entry->lower != -SCORE_INF) {
        probe->value = entry->lower;
    } else if (entry->upper != SCORE_INF) {
        probe->value = entry->upper;
    } else {
        probe->value = evaluate(pos);
        probe->move_depth = 0;
    }
    return 0;
}

// Entry of both zero-window searches: clears the line, counts the node, probes the table and
// the tablebases and records the ply's static value. Returns 1 with *result set when the node
// ends here: the search was stopped, a stored bound or the tablebases decide, or the ply
// limit is reached.
inline int enter_zero_window(Position* pos, int beta, int depth, PvLine* line, NodeProbe* probe, int* result) {
    line->length = 0;
    search_tick(pos);
    if (search_info.thinking_status == ABORTED) {
        *result = 0;
        return 1;
    }
    if (probe_zero_window(pos, beta, depth, probe, result)) return 1;
    if (table_cut(pos, depth, beta - 1, beta, result)) return 1;
    int ply = pos->ply;
    static_eval[ply] = probe->value;
    if (ply >= MAX_PLY - 1) {
        *result = probe->value;
        return 1;
    }
    gain_update(pos);
    return 0;
}

// Would the piece of move m, standing on its destination, defend against the threat on the
// threat square (or is it the threatened piece moving away)?
int meets_threat(const Position* pos, Move m, Bitboard threat) {
    int from = move_from(m);
    int to = move_to(m);
    if (square_bit[from] & threat) return 1;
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

void store_zero_window(const Position* pos, Move move, int depth, int best, int beta) {
    tt_store(pos->key, move, depth, best >= beta ? best : -SCORE_INF, best < beta ? best : SCORE_INF);
}

}  // namespace

int move_repeats(const Position* pos, Move m) {
    if (move_captured(m) != 0 || (m & MOVE_CASTLE)) return 0;
    if (pos->fifty <= 2 || move_piece(m) == PAWN) return 0;
    if (pos->fifty >= 99) return 1;
    int us = pos->side;
    int type = move_piece(m);
    uint64_t key = pos->key ^ piece_key[us][type][move_from(m)] ^ piece_key[us][type][move_to(m)] ^ side_key;
    return key_repeats(pos, key);
}

int null_move_repeats(const Position* pos) {
    if (pos->fifty < 3) return 0;
    if (pos->fifty >= 99) return 1;
    return key_repeats(pos, pos->key ^ side_key);
}

int search_zw(Position* pos, int beta, int depth, int in_check, PvLine* line, int no_null) {
    if (in_check) {
        if (depth <= 0) return qsearch_check(pos, beta - 1, beta, 0, line, 0);
        return zw_search_check(pos, beta, depth, line);
    }
    if (depth <= 0) return qsearch(pos, beta - 1, beta, 0, line, 0);
    return zw_search(pos, beta, depth, line, no_null);
}

int zw_search(Position* pos, int beta, int depth, PvLine* line, int no_null) {
    int best = -SCORE_INF;
    int inside = std::abs(beta) < 32000;
    NodeProbe probe;
    int cut;
    if (enter_zero_window(pos, beta, depth, line, &probe, &cut)) return cut;
    Move hash_move = probe.hash_move;
    int move_depth = probe.move_depth;
    int v = probe.value;
    int ply = pos->ply;

    int us = pos->side;
    Bitboard threat = 0;
    PvLine scratch;
    if (inside) {
        int margin = 25 * depth * depth;
        // Razoring: far below beta, a quiescence probe decides.
        if (hash_move == 0 && pos->last_move != 0) {
            int r = beta - margin - 100;
            if (v < r) {
                int s = qsearch(pos, r - 1, r, 0, &scratch, 0);
                if (s < r) return s;
            }
        }
        int has_pieces = piece_count(pos, us) > 0;
        // Static null move: far above beta.
        if (has_pieces && v - margin > beta) return v - margin;
        // Null move with verification.
        if (!no_null && depth >= 2 && has_pieces && v >= beta) {
            int try_null = 1;
            if (null_move_repeats(pos)) {
                int d = draw_score[us];
                if (d >= beta) return d;
                try_null = 0;
            }
            if (try_null) {
                NullUndo undo;
                make_null_move(pos, &undo);
                int reduced = depth - depth / 5 - (v - beta > 100 ? 1 : 0) - 4;
                int s = -search_zw(pos, 1 - beta, reduced, 0, &scratch, 1);
                unmake_null_move(pos, &undo);
                if (s >= beta) {
                    if (depth <= 6) return s;
                    if (piece_count(pos, us) >= 2) return s;
                    int t = search_zw(pos, beta, depth - 6, 0, &scratch, 1);
                    if (t >= beta) return t;
                }
                if (scratch.length > 0) threat = square_bit[move_to(scratch.moves[0])];
            }
        }
    }

    Bitboard pinned = pinned_pieces(pos, us);
    Bitboard candidates = discovered_candidates(pos, us);

    // Singular extension, with internal iterative deepening for a missing or shallow move.
    int singular = 0;
    if (inside && depth >= 8) singular = singular_test(pos, &hash_move, &move_depth, depth, beta - 1, 0);

    MoveList list;
    start_node_list(&list, pos, SEQ_MAIN, hash_move, beta, depth, pinned);
    int prunable = inside && piece_count(pos, us) >= 2;
    int row = min63(depth);

    Move cutoff = 0;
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
            int code = stage_code(&list);
            int late_quiet = new_depth < depth && !check && code == STAGE_QUIETS;
            int losing_capture =
                new_depth < depth && !check && code == STAGE_BAD_CAPTURES && !(m & MOVE_PROMOTION);

            if (prunable && (late_quiet || losing_capture)) {
                // Late-move pruning, unless the move answers the null-move threat.
                if (late_quiet && n > depth * depth + 3 && best > -SCORE_MATE_BOUND) {
                    if (!threat || !meets_threat(pos, m, threat)) continue;
                }
                // Futility with move-count margins.
                int k = min63(n);
                int r = new_depth - lmr_zw[row][k];
                int value = (losing_capture ? EXCHANGE_VALUE[move_captured(m)] : gain[us][stat_index(m)]) +
                            futility_margin(r > 0 ? r : 0, k) + static_eval[ply];
                if (value < beta) {
                    if (r < 7) {
                        if (value > best) best = value;
                        continue;
                    }
                    new_depth--;
                }
            }

            UndoRecord undo;
            prefetch_child(pos, m);
            make_move(pos, &undo, m);
            int search_depth = new_depth;
            if (late_quiet) {
                search_depth = new_depth - lmr_zw[row][min63(n)];
            } else if (losing_capture) {
                int reduction = lmr_zw[row][min63(n)];
                if (reduction > 2) search_depth = new_depth - (reduction - 2);
            }
            score = -search_zw(pos, 1 - beta, search_depth, check, &child, n == 1);
            if (search_depth < new_depth && score >= beta)
                score = -search_zw(pos, 1 - beta, new_depth, check, &child, n == 1);
            unmake_move(pos, &undo);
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
    if (best == -SCORE_INF) {  // no move at all: stalemate
        best = draw_score[us];
        cutoff = 0;
    }
    if (search_info.thinking_status == ABORTED) return 0;
    if (cutoff && !move_is_tactical(cutoff)) record_cutoff(us, ply, cutoff, depth);
    store_zero_window(pos, cutoff, depth, best, beta);
    return best;
}

int zw_search_check(Position* pos, int beta, int depth, PvLine* line) {
    NodeProbe probe;
    int cut;
    if (enter_zero_window(pos, beta, depth, line, &probe, &cut)) return cut;
    Move hash_move = probe.hash_move;
    int move_depth = probe.move_depth;
    int ply = pos->ply;
    int best = -SCORE_INF;
    Move cutoff = 0;
    int n = 0;

    int us = pos->side;
    Bitboard pinned = pinned_pieces(pos, us);
    Bitboard candidates = discovered_candidates(pos, us);
    int singular = 0;
    if (depth >= 8 && std::abs(beta) < 32000)
        singular = singular_test(pos, &hash_move, &move_depth, depth, beta - 1, 1);

    MoveList list;
    start_node_list(&list, pos, SEQ_EVASIONS, hash_move, beta, depth, pinned);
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
            UndoRecord undo;
            prefetch_child(pos, m);
            make_move(pos, &undo, m);
            score = -search_zw(pos, 1 - beta, (singular && n == 1) ? depth : depth - 1, check, &child, n == 1);
            unmake_move(pos, &undo);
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
    if (best == -SCORE_INF) best = ply - SCORE_INF;  // checkmated
    if (search_info.thinking_status == ABORTED) return 0;
    store_zero_window(pos, cutoff, depth, best, beta);
    return best;
}
