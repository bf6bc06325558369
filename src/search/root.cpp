#include "search/root.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "board/bitboard.h"
#include "board/dump.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "book/book.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "movegen/picker.h"
#include "search/pvsearch.h"
#include "search/state.h"
#include "search/stats.h"
#include "search/strength.h"
#include "search/tt.h"
#include "search/zwsearch.h"
#include "uci/log.h"
#include "uci/supervise.h"
#include "uci/uci.h"

namespace {

constexpr int64_t CURRMOVE_AFTER_MS = 10000;

inline int min63(int x) { return x < 63 ? x : 63; }

inline int is_aborted() { return search_info.thinking_status == ABORTED; }

// The working values of one iteration, shared by the pass loop and the fail-high procedure.
struct RootIteration {
    Position* pos;
    MoveList* list;
    int alpha;
    int beta;
    int depth;
    int easy;  // local easy-move state, armed only in iteration 8
    int fail_lows;
    int fail_highs;
    int best_index;
    int max_subtree;
    PvLine best_line;
    PvLine child;
};

void set_best(RootIteration* it, Move m) {
    build_pv(m, &it->best_line, &it->child);
    search_info.best_move = m;
    search_info.ponder_move = it->best_line.length > 1 ? it->best_line.moves[1] : 0;
}

void print_currmove(const RootIteration* it, Move m) {
    if (now_ms() - search_info.start_time > CURRMOVE_AFTER_MS)
        log_printf(LOG_CONSOLE, "info currmove %s currmovenumber %d\n", move_to_text(m), it->list->cursor);
}

// The move m (made) scored at least beta: widen beta and search it again until it fits,
// with one full-window try when it then falls to alpha or below.
int fail_high(RootIteration* it, Move m, int score, int new_depth, int check) {
    SearchInfo& si = search_info;
    Move saved_best = si.best_move;
    Move saved_ponder = si.ponder_move;
    PvLine saved_line;
    copy_pv(&saved_line, &it->best_line);
    for (;;) {
        if (it->list->cursor > 1) {
            si.best_move_changed = 1;
            si.easy_state = 0;
        }
        build_pv(m, &it->best_line, &it->child);
        if (it->depth >= 8) print_pv_info(&it->best_line, it->depth, it->alpha, it->beta, score);
        si.best_move = m;
        si.ponder_move = it->best_line.length > 1 ? it->best_line.moves[1] : 0;
        it->fail_highs++;
        it->beta = window_high(it->beta + (1 << it->fail_highs) * 24);
        score = -search_pv(it->pos, -it->beta, -it->alpha, new_depth, check, &it->child);
        if (score >= it->beta) {
            if (is_aborted()) return score;
            continue;
        }
        if (score > it->alpha || is_aborted()) return score;
        score = -search_pv(it->pos, -SCORE_INF, SCORE_INF, new_depth, check, &it->child);
        if (score <= si.best_score && !is_aborted()) {
            copy_pv(&it->best_line, &saved_line);
            si.best_move = saved_best;
            si.ponder_move = saved_ponder;
            if (it->depth >= 8) print_pv_info(&it->best_line, it->depth, it->alpha, it->beta, score);
        }
        return score;
    }
}

// One easy-move probe: a zero-window search of the move at u. Returns 1 when it reaches above u.
int easy_probe(RootIteration* it, int u, int w, int check, int* score) {
    *score = -search_zw(it->pos, -u, w, check, &it->child, 0);
    return *score > u;
}

// Zero-window searches of a root move that is not the first of its pass, with the easy-move
// probes first; a full-window search only when the move beats alpha.
int search_later_move(RootIteration* it, Move m, int n, int new_depth, int check, int reducible) {
    SearchInfo& si = search_info;
    int w = reducible ? new_depth - lmr_pv[min63(it->depth)][min63(n)] : new_depth;
    int score = -SCORE_INF;
    int alpha = it->alpha;
    if (it->easy == 2 && !is_aborted() && easy_probe(it, alpha - 150, w, check, &score)) it->easy = 1;
    if (it->easy == 1 && !is_aborted() && easy_probe(it, alpha - 60, w, check, &score)) it->easy = 0;
    if (si.easy_state == 2 && !is_aborted() && easy_probe(it, alpha - 150, w, check, &score)) si.easy_state = 1;
    if (si.easy_state == 1 && !is_aborted() && easy_probe(it, alpha - 60, w, check, &score)) si.easy_state = 0;
    if (it->easy != 0 || si.easy_state != 0 || is_aborted()) return score;

    score = -search_zw(it->pos, -alpha, w, check, &it->child, 0);
    if (is_aborted()) return score;
    if (score > alpha && w < new_depth) {
        score = -search_zw(it->pos, -alpha, new_depth, check, &it->child, 0);
        if (is_aborted()) return score;
    }
    if (score > alpha) {
        si.researching = 1;
        print_currmove(it, m);
        score = -search_pv(it->pos, -it->beta, -alpha, new_depth, check, &it->child);
        si.researching = 0;
    }
    return score;
}

void stop_search() { search_info.thinking_status = ABORTED; }

// Decisions after an iteration: stop, go on, or give the move more time. Only a thinking
// search stops here; a pondering one only extends its time.
void stop_decisions(int depth) {
    SearchInfo& si = search_info;
    if (si.thinking_status != THINKING && si.thinking_status != PONDERING) return;
    int thinking = si.thinking_status == THINKING;
    int64_t t = now_ms();
    if (si.depth_limited && depth >= si.max_depth && thinking) return stop_search();
    if (si.nodes_limited && si.nodes >= uint64_t(si.node_limit) && thinking) return stop_search();
    if (!si.time_limited) return;
    if (si.easy_state != 0 && t >= si.start_time + si.time_per_move / (si.easy_state * 4) && thinking)
        return stop_search();
    if (depth >= 8 && (si.root_move_count == 1 || si.mate_iterations >= 3) && thinking) return stop_search();
    if (t >= si.start_time + si.time_per_move / 2) {
        if (si.best_score + 30 <= si.last_score) {
            int64_t extra = (int64_t(si.last_score - si.best_score - 20) / 10 * si.time_per_move) / 2;
            int64_t limit = si.time_limit + extra;
            si.time_limit = limit < si.abs_limit ? limit : si.abs_limit;
        } else if (si.best_move_changed) {
            int64_t limit = si.time_limit + si.time_per_move / 2;
            si.time_limit = limit < si.abs_limit ? limit : si.abs_limit;
        } else if (thinking) {
            stop_search();
        }
    }
}

// The move searched first when no iteration has produced a best move yet: the highest
// ordering score, the earliest on ties.
Move first_root_move(const MoveList* list) {
    int best = 0;
    for (int i = 1; i < list->count; i++)
        if (list->items[i].score > list->items[best].score) best = i;
    return list->count > 0 ? list->items[best].move : 0;
}

}  // namespace

int window_low(int score) { return std::abs(score) <= 500 ? score : -SCORE_INF; }
int window_high(int score) { return std::abs(score) <= 500 ? score : SCORE_INF; }

int is_passed_pawn_push(const Position* pos, Move m) {
    if (move_piece(m) != PAWN) return 0;
    int us = pos->side;
    int to = move_to(m);
    Bitboard ahead = square_bit[to];
    if (us == WHITE) {
        ahead |= ahead << 8;
        ahead |= ahead << 16;
        ahead |= ahead << 32;
        ahead <<= 8;
    } else {
        ahead |= ahead >> 8;
        ahead |= ahead >> 16;
        ahead |= ahead >> 32;
        ahead >>= 8;
    }
    if (ahead & pos->pawns) return 0;
    return (passed_mask[us][to] & pos->pawns & pos->colors[us ^ 1]) == 0;
}

void search_root(Position* pos, MoveList* list, int alpha, int beta, int depth) {
    SearchInfo& si = search_info;
    RootIteration it;
    it.pos = pos;
    it.list = list;
    it.alpha = alpha;
    it.beta = beta;
    it.depth = depth;
    it.easy = 0;
    int64_t t0 = now_ms();
    if (depth == 8 && si.time_limited && alpha > -32000 && t0 < si.start_time + si.time_per_move / 8) it.easy = 2;

    pos->ply = 0;
    static_eval[0] = -SCORE_INF;
    si.best_score = -SCORE_INF;
    si.iteration_depth = depth;
    si.best_move_changed = 0;
    si.researching = 0;
    it.best_line.length = 0;
    it.child.length = 0;
    it.max_subtree = 0;
    it.best_index = 0;
    it.fail_lows = 0;
    it.fail_highs = 0;
    int us = pos->side;
    Bitboard candidates = discovered_candidates(pos, us);
    log_printf(LOG_CONSOLE, "info depth %d\n", depth);

    int pass_alpha;
    for (;;) {
        pass_alpha = it.alpha;
        si.best_score = -SCORE_INF;
        list->cursor = 0;
        while (MoveItem* picked = pick_best(list)) {
            Move m = picked->move;
            int n = list->cursor;
            int index = list->cursor - 1;
            print_currmove(&it, m);
            int check = gives_check(pos, m, candidates);
            int new_depth = check ? depth : depth - 1;
            int reducible = !check && !(m & (MOVE_TACTICAL_MASK | MOVE_CASTLE)) && !is_passed_pawn_push(pos, m);
            uint64_t nodes_before = si.nodes;
            int score;
            if (move_repeats(pos, m)) {
                score = draw_score[us];
                it.child.length = 0;
            } else {
                UndoRecord undo;
                make_move(pos, &undo, m);
                if (si.best_score == -SCORE_INF)
                    score = -search_pv(pos, -it.beta, -it.alpha, new_depth, check, &it.child);
                else
                    score = search_later_move(&it, m, n, new_depth, check, reducible);
                if (score >= it.beta && !is_aborted()) score = fail_high(&it, m, score, new_depth, check);
                unmake_move(pos, &undo);
            }
            if (is_aborted()) break;
            int subtree = int((si.nodes - nodes_before) >> 13);
            list->items[index].score = subtree;
            if (subtree > it.max_subtree) it.max_subtree = subtree;
            if (score > si.best_score) {
                si.best_score = score;
                it.best_index = index;
                set_best(&it, m);
                if (list->cursor > 1) {
                    si.best_move_changed = 1;
                    si.easy_state = 0;
                }
                if (score > it.alpha) it.alpha = score;
            }
        }
        if (is_aborted() || it.alpha != pass_alpha) break;
        // Fail low: every move stayed at or below alpha; widen alpha only and search again.
        si.best_move_changed = 1;
        if (depth >= 8) print_pv_info(&it.best_line, depth, pass_alpha, it.beta, si.best_score);
        it.fail_lows++;
        it.alpha = window_low(it.alpha - (1 << it.fail_lows) * 24);
    }

    if (it.easy != 0) si.easy_state = it.easy;
    list->items[it.best_index].score = it.max_subtree + 1024;
    if (si.best_score > SCORE_MATE_BOUND) si.mate_iterations++;
    stop_decisions(depth);
    if (si.best_score == -SCORE_INF) {
        if (!is_aborted()) {
            log_printf(LOG_DUMP, "SearchInfo.thinking_status != ABORTED Failure!\n");
            dump_board(pos);
        }
        return;
    }
    si.score_before_last = si.last_score;
    si.last_score = si.best_score;
    tt_store_pv(pos, &it.best_line, depth);
    if (depth >= 8 || is_aborted()) print_pv_info(&it.best_line, depth, pass_alpha, it.beta, si.best_score);
}

void iterative_deepening(Position* pos) {
    SearchInfo& si = search_info;
    MoveList list;

    // A book move, when the game is still in the book, ends the search before it starts.
    if (si.thinking_status == THINKING && options->own_book &&
        uint32_t(pos->key_count) <= uint32_t(options->book_move_limit) && !is_draw_by_rule(pos)) {
        si.best_move = book_probe(pos, &list);
        if (si.best_move) return;
    }
    si.easy_state = 0;
    tt_new_search();

    TransEntry* entry = tt_probe(pos->key);
    Move hash_move = entry ? (entry->data & TT_MOVE_MASK) : 0;
    if (hash_move == 0) {
        int64_t limit = si.time_limit + si.time_per_move / 2;
        si.time_limit = limit < si.abs_limit ? limit : si.abs_limit;
    }

    list.stage = SEQ_MAIN;
    list.hash_move = hash_move;
    list.killer1 = first_killer[pos->ply & (MAX_PLY - 1)];
    list.killer2 = second_killer[pos->ply & (MAX_PLY - 1)];
    list.node_score = -SCORE_INF;
    list.aux = pos->ply;
    list.depth = 1;
    list.side = pos->side;
    list.cursor = 0;
    list.count = 0;
    list.bad_index = 255;
    list.pinned = pinned_pieces(pos, pos->side);
    if (si.moves_limited) {
        int count = 0;
        while (count < 255 && search_moves[count] != 0) {
            list.items[count].move = search_moves[count];
            list.items[count].score = 0;
            count++;
        }
        list.count = count;
    } else {
        gen_legal(pos, &list, si.depth_limited && si.max_depth == 128);
    }
    score_root(&list);
    if (list.count == 0) {
        log_printf(LOG_FILE | LOG_DUMP, "info string No legal moves found!\n");
        dump_board(pos);
        return;
    }
    si.root_move_count = list.count;
    Move fallback = first_root_move(&list);

    // Limited play (UCI_LimitStrength) below full strength has its own iterations and chooses
    // its move itself.
    if (strength_search_wanted()) strength_search(pos, &list);
    else for (int depth = 1; depth <= 127; depth++) {
        int alpha = -SCORE_INF;
        int beta = SCORE_INF;
        if (depth >= 6) {
            alpha = window_low(si.best_score - 16);
            beta = window_high(si.best_score + 16);
        }
        search_root(pos, &list, alpha, beta, depth);
        if (si.thinking_status == ABORTED) break;
    }
    if (si.thinking_status != ABORTED) {
        int limited_by_nodes = si.nodes_limited && !si.depth_limited && !si.time_limited;
        if ((si.depth_limited || si.time_limited || limited_by_nodes) && si.thinking_status == THINKING) {
            log_printf(LOG_CONSOLE | LOG_FILE, "info string max depth, but can stop ");
            if (si.depth_limited) log_printf(LOG_CONSOLE | LOG_FILE, " depth limited %d\n", si.max_depth);
            if (si.time_limited) log_printf(LOG_CONSOLE | LOG_FILE, " time limited\n");
            if (limited_by_nodes) log_printf(LOG_CONSOLE | LOG_FILE, " nodes limited\n");
            si.thinking_status = ABORTED;
        } else {
            log_printf(LOG_CONSOLE | LOG_FILE, "info string Waiting for stop, quit, or ponderhit\n");
            int waited_as = si.thinking_status;
            while (si.thinking_status != ABORTED) {
                // A ponderhit on a finished pondering or analysing search has nothing left to
                // think about: answer at once instead of waiting for a stop that may never come.
                if (si.thinking_status == THINKING && waited_as != THINKING) {
                    si.thinking_status = ABORTED;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                poll_input();
            }
        }
    }
    // Stopped before any root move was scored: play the move that would have been searched first.
    if (si.best_move == 0) si.best_move = fallback;
}
