#include "search/root.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "board/bitboard.h"
#include "board/dump.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "book/book.h"
#include "eval/evaluate.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "movegen/picker.h"
#include "search/pvsearch.h"
#include "search/state.h"
#include "search/stats.h"
#include "search/strength.h"
#include "search/tables.h"
#include "search/tt.h"
#include "search/zwsearch.h"
#include "uci/supervise.h"
#include "uci/uci.h"
#include "util/clock.h"
#include "util/log.h"

RootLines root_lines;

namespace {

constexpr int64_t CURRMOVE_AFTER_MS = 10000;

inline int min63(int x) { return x < 63 ? x : 63; }

inline int is_aborted() { return search_info.thinking_status == ABORTED; }

// The working values of one line's search in an iteration, shared by the pass loop and the
// fail-high procedure.
struct RootIteration {
    Position* pos;
    MoveList* list;
    int alpha;
    int beta;
    int depth;
    int line_index;  // 0: the line that "bestmove" plays and the time, stop and easy-move rules judge
    int easy;        // local easy-move state, armed only in iteration 8 of the first line
    int fail_lows;
    int fail_highs;
    int best_index;
    int max_subtree;
    int best_score;  // of the running pass; -SCORE_INF before its first move
    PvLine best_line;
    PvLine child;
};

inline int is_judged(const RootIteration* it) { return it->line_index == 0; }

void set_pass_score(RootIteration* it, int score) {
    it->best_score = score;
    if (is_judged(it)) search_info.best_score = score;
}

// The line's best move so far; the first line's is also the move "bestmove" plays.
void publish_best(const RootIteration* it) {
    if (!is_judged(it) || it->best_line.length == 0) return;
    search_info.best_move = it->best_line.moves[0];
    search_info.ponder_move = it->best_line.length > 1 ? it->best_line.moves[1] : 0;
}

void set_best(RootIteration* it, Move m) {
    build_pv(m, &it->best_line, &it->child);
    publish_best(it);
}

// Another move than the first of the pass became best: the time rules of the first line hear of it.
void note_best_move_changed(const RootIteration* it) {
    if (!is_judged(it)) return;
    search_info.best_move_changed = 1;
    search_info.easy_state = 0;
}

// The "multipv" number of a line's progress lines: none while only one line is searched.
int multipv_label(int line_index) { return root_lines.count > 1 ? line_index + 1 : 0; }

void print_line(const RootIteration* it, int alpha, int score) {
    print_pv_info(&it->best_line, it->depth, alpha, it->beta, score, multipv_label(it->line_index));
}

void print_currmove(const RootIteration* it, Move m) {
    if (now_ms() - search_info.start_time > CURRMOVE_AFTER_MS)
        log_printf(LOG_CONSOLE, "info currmove %s currmovenumber %d\n", move_to_text(m), it->list->cursor);
}

// The move m (made) scored at least beta: widen beta and search it again until it fits,
// with one full-window try when it then falls to alpha or below.
int fail_high(RootIteration* it, Move m, int score, int new_depth, int check) {
    PvLine saved_line;
    copy_pv(&saved_line, &it->best_line);
    for (;;) {
        if (it->list->cursor > 1) note_best_move_changed(it);
        set_best(it, m);
        if (it->depth >= 8) print_line(it, it->alpha, score);
        it->fail_highs++;
        it->beta = window_high(it->beta + (1 << it->fail_highs) * 24);
        score = -search_pv(it->pos, -it->beta, -it->alpha, new_depth, check, &it->child);
        if (score >= it->beta) {
            if (is_aborted()) return score;
            continue;
        }
        if (score > it->alpha || is_aborted()) return score;
        score = -search_pv(it->pos, -SCORE_INF, SCORE_INF, new_depth, check, &it->child);
        if (score <= it->best_score && !is_aborted()) {
            copy_pv(&it->best_line, &saved_line);
            publish_best(it);
            if (it->depth >= 8) print_line(it, it->alpha, score);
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
    // The easy move of the whole search concerns the first line only.
    int judged = is_judged(it);
    if (judged && si.easy_state == 2 && !is_aborted() && easy_probe(it, alpha - 150, w, check, &score))
        si.easy_state = 1;
    if (judged && si.easy_state == 1 && !is_aborted() && easy_probe(it, alpha - 60, w, check, &score))
        si.easy_state = 0;
    if (it->easy != 0 || (judged && si.easy_state != 0) || is_aborted()) return score;

    score = -search_zw(it->pos, -alpha, w, check, &it->child, 0);
    if (is_aborted()) return score;
    if (score > alpha && w < new_depth) {
        score = -search_zw(it->pos, -alpha, new_depth, check, &it->child, 0);
        if (is_aborted()) return score;
    }
    if (score > alpha) {
        if (judged) si.researching = 1;
        print_currmove(it, m);
        score = -search_pv(it->pos, -it->beta, -alpha, new_depth, check, &it->child);
        if (judged) si.researching = 0;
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

// A search with nothing left to do that may not end by itself: reads the input until "stop"
// or "quit" ends it, or a "ponderhit" turns it into thinking, which also ends it.
void wait_for_stop() {
    SearchInfo& si = search_info;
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

namespace {

// Searches one line of the iteration over list (for a later line, the root moves less the
// earlier lines' first moves) from the window (alpha, beta), widened on a fail high or low,
// and records its result in root_lines.
void search_line(Position* pos, MoveList* list, int alpha, int beta, int depth, int line_index) {
    SearchInfo& si = search_info;
    RootIteration it;
    it.pos = pos;
    it.list = list;
    it.alpha = alpha;
    it.beta = beta;
    it.depth = depth;
    it.line_index = line_index;
    it.easy = 0;
    int64_t t0 = now_ms();
    if (is_judged(&it) && depth == 8 && si.time_limited && alpha > -32000 &&
        t0 < si.start_time + si.time_per_move / 8)
        it.easy = 2;

    pos->ply = 0;
    static_eval[0] = -SCORE_INF;
    set_pass_score(&it, -SCORE_INF);
    if (is_judged(&it)) {
        si.iteration_depth = depth;
        si.best_move_changed = 0;
        si.researching = 0;
    }
    it.best_line.length = 0;
    it.child.length = 0;
    it.max_subtree = 0;
    it.best_index = 0;
    it.fail_lows = 0;
    it.fail_highs = 0;
    int us = pos->side;
    Bitboard candidates = discovered_candidates(pos, us);

    int pass_alpha;
    for (;;) {
        pass_alpha = it.alpha;
        set_pass_score(&it, -SCORE_INF);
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
                prefetch_child(pos, m);
                make_move(pos, &undo, m);
                if (it.best_score == -SCORE_INF)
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
            if (score > it.best_score) {
                set_pass_score(&it, score);
                it.best_index = index;
                set_best(&it, m);
                if (list->cursor > 1) note_best_move_changed(&it);
                if (score > it.alpha) it.alpha = score;
            }
        }
        if (is_aborted() || it.alpha != pass_alpha) break;
        // Fail low: every move stayed at or below alpha; widen alpha only and search again.
        if (is_judged(&it)) si.best_move_changed = 1;
        if (depth >= 8) print_line(&it, pass_alpha, it.best_score);
        it.fail_lows++;
        it.alpha = window_low(it.alpha - (1 << it.fail_lows) * 24);
    }

    if (it.easy != 0) si.easy_state = it.easy;
    list->items[it.best_index].score = it.max_subtree + 1024;
    if (is_judged(&it) && it.best_score > SCORE_MATE_BOUND) si.mate_iterations++;
    if (it.best_score == -SCORE_INF) return;  // stopped before any move had its score
    RootLine* result = &root_lines.lines[line_index];
    copy_pv(&result->pv, &it.best_line);
    result->score = it.best_score;
    result->alpha = pass_alpha;
    result->beta = it.beta;
    result->depth = depth;
}

// The root moves of list less the first moves of the lines before line_index, into rest.
void exclude_earlier_lines(const MoveList* list, int line_index, MoveList* rest) {
    *rest = *list;
    int kept = 0;
    for (int i = 0; i < list->count; i++) {
        Move m = list->items[i].move;
        int excluded = 0;
        for (int k = 0; k < line_index && !excluded; k++) excluded = root_lines.lines[k].pv.moves[0] == m;
        if (!excluded) rest->items[kept++] = list->items[i];
    }
    rest->count = kept;
    rest->cursor = 0;
}

// Puts the lines of a finished iteration in the order of their scores, best first (a later
// line may come out above an earlier one when the search of the earlier one was unsure). A new
// first line becomes the search's best move.
void order_lines() {
    SearchInfo& si = search_info;
    Move first = root_lines.lines[0].pv.moves[0];
    for (int i = 1; i < root_lines.count; i++) {
        RootLine line = root_lines.lines[i];
        int k = i;
        for (; k > 0 && root_lines.lines[k - 1].score < line.score; k--) root_lines.lines[k] = root_lines.lines[k - 1];
        root_lines.lines[k] = line;
    }
    const RootLine& best = root_lines.lines[0];
    if (best.pv.moves[0] == first) return;
    si.best_move = best.pv.moves[0];
    si.ponder_move = best.pv.length > 1 ? best.pv.moves[1] : 0;
    si.best_score = best.score;
    si.best_move_changed = 1;
    si.easy_state = 0;
}

// The aspiration window of a line: around the line's score of the last iteration from depth 6.
void line_window(int line_index, int depth, int* alpha, int* beta) {
    *alpha = -SCORE_INF;
    *beta = SCORE_INF;
    if (depth < 6) return;
    int previous = line_index == 0 ? search_info.best_score : root_lines.lines[line_index].score;
    *alpha = window_low(previous - 16);
    *beta = window_high(previous + 16);
}

}  // namespace

void search_iteration(Position* pos, MoveList* list, int depth) {
    SearchInfo& si = search_info;
    log_printf(LOG_CONSOLE, "info depth %d\n", depth);
    for (int i = 0; i < root_lines.count; i++) {
        if (i > 0 && is_aborted()) break;
        int alpha, beta;
        line_window(i, depth, &alpha, &beta);
        if (i == 0) {
            search_line(pos, list, alpha, beta, depth, i);
        } else {
            MoveList rest;
            exclude_earlier_lines(list, i, &rest);
            if (rest.count == 0) break;  // a move given twice in "searchmoves": none left for this line
            search_line(pos, &rest, alpha, beta, depth, i);
        }
    }
    if (root_lines.count > 1 && !is_aborted()) order_lines();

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
    tt_store_pv(pos, &root_lines.lines[0].pv, depth);
    if (depth < 8 && !is_aborted()) return;
    for (int i = 0; i < root_lines.count; i++) {
        const RootLine& line = root_lines.lines[i];
        if (line.depth == depth && line.score != -SCORE_INF)
            print_pv_info(&line.pv, depth, line.alpha, line.beta, line.score, multipv_label(i));
    }
}

int multi_pv_count(int root_moves) {
    int wanted = options ? options->multi_pv : 1;
    if (wanted > root_moves) wanted = root_moves;
    if (wanted > MAX_MULTI_PV) wanted = MAX_MULTI_PV;
    return wanted < 1 ? 1 : wanted;
}

void iterative_deepening(Position* pos) {
    SearchInfo& si = search_info;
    MoveList list;

    // A book move, when the game is still in the book, ends the search before it starts. The
    // book is for standard chess only.
    if (si.thinking_status == THINKING && options->own_book && !options->chess960 &&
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
        // Analysis and pondering end on "stop" or "ponderhit" all the same; thinking at once.
        if (si.thinking_status == ANALYSING || si.thinking_status == PONDERING) wait_for_stop();
        return;
    }
    rank_root_by_tables(pos, &list);
    si.root_move_count = list.count;
    Move fallback = first_root_move(&list);
    root_lines.count = multi_pv_count(list.count);
    for (int i = 0; i < root_lines.count; i++) {
        root_lines.lines[i].pv.length = 0;
        root_lines.lines[i].score = -SCORE_INF;
        root_lines.lines[i].depth = 0;
    }

    // Limited play (UCI_LimitStrength) below full strength has its own iterations and chooses
    // its move itself.
    if (strength_search_wanted()) strength_search(pos, &list);
    else for (int depth = 1; depth <= 127; depth++) {
        search_iteration(pos, &list, depth);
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
            wait_for_stop();
        }
    }
    // Stopped before any root move was scored: play the move that would have been searched first.
    if (si.best_move == 0) si.best_move = fallback;
}
