#include "search/root.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "board/bitboard.h"
#include "board/draw.h"
#include "board/dump.h"
#include "book/book.h"
#include "eval/evaluate.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "movegen/picker.h"
#include "search/move_step.h"
#include "search/node.h"
#include "search/node_list.h"
#include "search/params.h"
#include "search/pool.h"
#include "search/state.h"
#include "search/stats.h"
#include "search/strength.h"
#include "search/supervise.h"
#include "search/tables.h"
#include "search/time_rules.h"
#include "search/tt.h"
#include "util/clock.h"
#include "util/log.h"

namespace {

constexpr int64_t CURRMOVE_AFTER_MS = 10000;


// The working values of one line's search in an iteration, shared by the pass loop and the
// fail-high procedure.
struct RootIteration {
    SearchThread* t;
    SearchResults* results;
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

inline bool is_judged(const RootIteration* it) { return it->line_index == 0; }

inline bool is_aborted(const RootIteration* it) { return search_aborted(it->t); }

void set_pass_score(RootIteration* it, int score) {
    it->best_score = score;
    if (is_judged(it)) it->results->best_score = score;
}

// The line's best move so far; the first line's is also the move "bestmove" plays.
void publish_best(const RootIteration* it) {
    if (!is_judged(it) || it->best_line.length == 0) return;
    it->results->best_move = it->best_line.moves[0];
    it->results->ponder_move = it->best_line.length > 1 ? it->best_line.moves[1] : 0;
}

void set_best(RootIteration* it, Move m) {
    build_pv(m, &it->best_line, &it->child);
    publish_best(it);
}

// Another move than the first of the pass became best: the time rules of the first line hear of it.
void note_best_move_changed(const RootIteration* it) {
    if (!is_judged(it)) return;
    it->results->best_move_changed = true;
    it->results->easy_state = 0;
}

// The "multipv" number of a line's progress lines: none while only one line is searched.
int multipv_label(const SearchThread* t, int line_index) { return t->root_lines.count > 1 ? line_index + 1 : 0; }

void print_line(const RootIteration* it, int alpha, int score) {
    print_pv_info(it->t, &it->best_line, it->depth, alpha, it->beta, score, multipv_label(it->t, it->line_index));
}

void print_currmove(const RootIteration* it, Move m) {
    if (it->t->helper) return;
    if (now_ms() - it->t->control->limits.start_time > CURRMOVE_AFTER_MS)
        log_printf(LOG_CONSOLE, "info currmove %s currmovenumber %d\n", move_text(m).text, it->list->cursor);
}

// The move m (made) scored at least beta: widen beta and search it again until it fits,
// with one full-window try when it then falls to alpha or below.
int fail_high(RootIteration* it, Move m, int score, int new_depth, bool check) {
    PvLine saved_line;
    copy_pv(&saved_line, &it->best_line);
    for (;;) {
        if (it->list->cursor > 1) note_best_move_changed(it);
        set_best(it, m);
        if (it->depth >= ROOT_REPORT_DEPTH) print_line(it, it->alpha, score);
        it->fail_highs++;
        it->beta = window_high(it->beta + (1 << it->fail_highs) * it->t->params->aspiration_step);
        score = -search_pv(it->t, -it->beta, -it->alpha, new_depth, check, &it->child);
        if (score >= it->beta) {
            if (is_aborted(it)) return score;
            continue;
        }
        if (score > it->alpha || is_aborted(it)) return score;
        score = -search_pv(it->t, -SCORE_INF, SCORE_INF, new_depth, check, &it->child);
        if (score <= it->best_score && !is_aborted(it)) {
            copy_pv(&it->best_line, &saved_line);
            publish_best(it);
            if (it->depth >= ROOT_REPORT_DEPTH) print_line(it, it->alpha, score);
        }
        return score;
    }
}

// One easy-move probe: a zero-window search of the move at u. Returns true when it reaches above u.
bool easy_probe(RootIteration* it, int u, int w, bool check, int* score) {
    *score = -search_zw(it->t, -u, w, check, &it->child, false);
    return *score > u;
}

// Zero-window searches of a root move that is not the first of its pass, with the easy-move
// probes first; a full-window search only when the move beats alpha.
int search_later_move(RootIteration* it, Move m, int n, int new_depth, bool check, bool reducible) {
    SearchResults& r = *it->results;
    const ParamSet& p = *it->t->params;
    int w = reducible ? new_depth - p.lmr_pv[lmr_index(it->depth)][lmr_index(n)] : new_depth;
    int score = -SCORE_INF;
    int alpha = it->alpha;
    if (it->easy == 2 && !is_aborted(it) && easy_probe(it, alpha - p.easy_move_wide_margin, w, check, &score))
        it->easy = 1;
    if (it->easy == 1 && !is_aborted(it) && easy_probe(it, alpha - p.easy_move_narrow_margin, w, check, &score))
        it->easy = 0;
    // The easy move of the whole search concerns the first line only.
    bool judged = is_judged(it);
    if (judged && r.easy_state == 2 && !is_aborted(it) && easy_probe(it, alpha - p.easy_move_wide_margin, w, check, &score))
        r.easy_state = 1;
    if (judged && r.easy_state == 1 && !is_aborted(it) && easy_probe(it, alpha - p.easy_move_narrow_margin, w, check, &score))
        r.easy_state = 0;
    if (it->easy != 0 || (judged && r.easy_state != 0) || is_aborted(it)) return score;

    score = -search_zw(it->t, -alpha, w, check, &it->child, false);
    if (is_aborted(it)) return score;
    if (score > alpha && w < new_depth) {
        score = -search_zw(it->t, -alpha, new_depth, check, &it->child, false);
        if (is_aborted(it)) return score;
    }
    if (score > alpha) {
        if (judged) r.researching = true;
        print_currmove(it, m);
        score = -search_pv(it->t, -it->beta, -alpha, new_depth, check, &it->child);
        if (judged) r.researching = false;
    }
    return score;
}

void stop_search(SearchControl* control) { control->status = ABORTED; }

// Decisions after an iteration: stop, go on, or give the move more time. Only a thinking
// search stops here; a pondering one only extends its time.
void stop_decisions(SearchThread* t, int depth) {
    SearchControl* control = t->control;
    const SearchLimits& limits = control->limits;
    const SearchResults& r = control->results;
    int status = control->status;
    if (status != THINKING && status != PONDERING) return;
    bool thinking = status == THINKING;
    int64_t now = now_ms();
    if (limits.depth_limited && depth >= limits.max_depth && thinking) return stop_search(control);
    if (search_nodes(t) >= r.node_stop && thinking) return stop_search(control);
    if (!limits.time_limited) return;
    if (r.easy_state != 0 && easy_move_due_after_iteration(limits, r.easy_state, now) && thinking)
        return stop_search(control);
    if (searched_enough(r, depth) && thinking) return stop_search(control);
    if (past_half_time(limits, now)) {
        // A finished iteration has scored its root moves, and no re-search runs.
        int64_t extra;
        if (time_extension(r, limits.time_per_move, &extra))
            extend_time(control, extra);
        else if (thinking)
            stop_search(control);
    }
}

// A search with nothing left to do that may not end by itself: reads the input until "stop"
// or "quit" ends it, or a "ponderhit" turns it into thinking, which also ends it.
void wait_for_stop(SearchControl* control) {
    log_printf(LOG_CONSOLE | LOG_FILE, "info string Waiting for stop, quit, or ponderhit\n");
    int waited_as = control->status;
    while (control->status != ABORTED) {
        // A ponderhit on a finished pondering or analysing search has nothing left to
        // think about: answer at once instead of waiting for a stop that may never come.
        if (control->status == THINKING && waited_as != THINKING) {
            control->status = ABORTED;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        poll_search_input(control);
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

int window_low(int score) { return std::abs(score) <= ASPIRATION_OPEN_BEYOND ? score : -SCORE_INF; }
int window_high(int score) { return std::abs(score) <= ASPIRATION_OPEN_BEYOND ? score : SCORE_INF; }

bool is_passed_pawn_push(const Position* pos, Move m) {
    if (move_piece(m) != PAWN) return false;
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
    if (ahead & pos->pawns) return false;
    return (passed_mask[us][to] & pos->pawns & pos->colors[us ^ 1]) == 0;
}

namespace {

// Searches one line of the iteration over list (for a later line, the root moves less the
// earlier lines' first moves) from the window (alpha, beta), widened on a fail high or low,
// and records its result in the thread's root lines.
void search_line(SearchThread* t, MoveList* list, int alpha, int beta, int depth, int line_index) {
    SearchControl* control = t->control;
    const SearchLimits& limits = control->limits;
    SearchResults& r = control->results;
    Position* pos = &t->pos;
    RootIteration it;
    it.t = t;
    it.results = &r;
    it.list = list;
    it.alpha = alpha;
    it.beta = beta;
    it.depth = depth;
    it.line_index = line_index;
    it.easy = 0;
    int64_t t0 = now_ms();
    if (is_judged(&it) && depth == EASY_MOVE_DEPTH && limits.time_limited && alpha > -SCORE_EVAL_LIMIT &&
        t0 < limits.start_time + limits.time_per_move / t->params->easy_move_time_divisor)
        it.easy = 2;

    pos->ply = 0;
    t->ordering.static_eval[0] = -SCORE_INF;
    set_pass_score(&it, -SCORE_INF);
    if (is_judged(&it)) {
        r.iteration_depth = depth;
        r.best_move_changed = false;
        r.researching = false;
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
            bool check = gives_check(pos, m, candidates);
            int new_depth = check ? depth : depth - 1;
            bool reducible = !check && !(m & (MOVE_TACTICAL_MASK | MOVE_CASTLE)) && !is_passed_pawn_push(pos, m);
            uint64_t nodes_before = t->nodes;
            int score;
            if (!repeats_as_draw(t, m, &score, &it.child)) {
                do_move(t, m);
                if (it.best_score == -SCORE_INF)
                    score = -search_pv(t, -it.beta, -it.alpha, new_depth, check, &it.child);
                else
                    score = search_later_move(&it, m, n, new_depth, check, reducible);
                if (score >= it.beta && !is_aborted(&it)) score = fail_high(&it, m, score, new_depth, check);
                undo_move(t, m);
            }
            if (is_aborted(&it)) break;
            int subtree = int((t->nodes - nodes_before) >> ROOT_SUBTREE_SHIFT);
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
        if (is_aborted(&it) || it.alpha != pass_alpha) break;
        // Fail low: every move stayed at or below alpha; widen alpha only and search again.
        if (is_judged(&it)) r.best_move_changed = true;
        if (depth >= ROOT_REPORT_DEPTH) print_line(&it, pass_alpha, it.best_score);
        it.fail_lows++;
        it.alpha = window_low(it.alpha - (1 << it.fail_lows) * t->params->aspiration_step);
    }

    if (it.easy != 0) r.easy_state = it.easy;
    list->items[it.best_index].score = it.max_subtree + ROOT_BEST_BONUS;
    if (is_judged(&it) && it.best_score > SCORE_MATE_BOUND) r.mate_iterations++;
    if (it.best_score == -SCORE_INF) return;  // stopped before any move had its score
    RootLine* result = &t->root_lines.lines[line_index];
    copy_pv(&result->pv, &it.best_line);
    result->score = it.best_score;
    result->alpha = pass_alpha;
    result->beta = it.beta;
    result->depth = depth;
}

// The root moves of list less the first moves of the lines before line_index, into rest.
void exclude_earlier_lines(const RootLines* lines, const MoveList* list, int line_index, MoveList* rest) {
    *rest = *list;
    int kept = 0;
    for (int i = 0; i < list->count; i++) {
        Move m = list->items[i].move;
        bool excluded = false;
        for (int k = 0; k < line_index && !excluded; k++) excluded = lines->lines[k].pv.moves[0] == m;
        if (!excluded) rest->items[kept++] = list->items[i];
    }
    rest->count = kept;
    rest->cursor = 0;
}

// Puts the lines of a finished iteration in the order of their scores, best first (a later
// line may come out above an earlier one when the search of the earlier one was unsure). A new
// first line becomes the search's best move.
void order_lines(SearchThread* t) {
    RootLines& lines = t->root_lines;
    SearchResults& r = t->control->results;
    Move first = lines.lines[0].pv.moves[0];
    for (int i = 1; i < lines.count; i++) {
        RootLine line = lines.lines[i];
        int k = i;
        for (; k > 0 && lines.lines[k - 1].score < line.score; k--) lines.lines[k] = lines.lines[k - 1];
        lines.lines[k] = line;
    }
    const RootLine& best = lines.lines[0];
    if (best.pv.moves[0] == first) return;
    r.best_move = best.pv.moves[0];
    r.ponder_move = best.pv.length > 1 ? best.pv.moves[1] : 0;
    r.best_score = best.score;
    r.best_move_changed = true;
    r.easy_state = 0;
}

// The aspiration window of a line: around the line's score of the last iteration, from the set's
// aspiration_min_depth on.
void line_window(const SearchThread* t, int line_index, int depth, int* alpha, int* beta) {
    *alpha = -SCORE_INF;
    *beta = SCORE_INF;
    const ParamSet& p = *t->params;
    if (depth < p.aspiration_min_depth) return;
    int previous = line_index == 0 ? t->control->results.best_score : t->root_lines.lines[line_index].score;
    *alpha = window_low(previous - p.aspiration_half_width);
    *beta = window_high(previous + p.aspiration_half_width);
}

}  // namespace

void search_iteration(SearchThread* t, MoveList* list, int depth) {
    SearchResults& r = t->control->results;
    RootLines& lines = t->root_lines;
    if (!t->helper) log_printf(LOG_CONSOLE, "info depth %d\n", depth);
    for (int i = 0; i < lines.count; i++) {
        if (i > 0 && search_aborted(t)) break;
        int alpha, beta;
        line_window(t, i, depth, &alpha, &beta);
        if (i == 0) {
            search_line(t, list, alpha, beta, depth, i);
        } else {
            MoveList rest;
            exclude_earlier_lines(&lines, list, i, &rest);
            if (rest.count == 0) break;  // a move given twice in "searchmoves": none left for this line
            search_line(t, &rest, alpha, beta, depth, i);
        }
    }
    if (lines.count > 1 && !search_aborted(t)) order_lines(t);

    stop_decisions(t, depth);
    if (r.best_score == -SCORE_INF) {
        if (!search_aborted(t) && !t->helper) {
            log_printf(LOG_DUMP, "SearchInfo.thinking_status != ABORTED Failure!\n");
            dump_board(&t->pos);
        }
        return;
    }
    r.score_before_last = r.last_score;
    r.last_score = r.best_score;
    tt_store_pv(t, &lines.lines[0].pv, depth);
    if (depth < ROOT_REPORT_DEPTH && !search_aborted(t)) return;
    for (int i = 0; i < lines.count; i++) {
        const RootLine& line = lines.lines[i];
        if (line.depth == depth && line.score != -SCORE_INF)
            print_pv_info(t, &line.pv, depth, line.alpha, line.beta, line.score, multipv_label(t, i));
    }
}

int multi_pv_count(int wanted, int root_moves) {
    if (wanted > root_moves) wanted = root_moves;
    if (wanted > MAX_MULTI_PV) wanted = MAX_MULTI_PV;
    return wanted < 1 ? 1 : wanted;
}

void start_root_lines(SearchThread* t, int wanted, int root_moves) {
    RootLines& lines = t->root_lines;
    lines.count = multi_pv_count(wanted, root_moves);
    for (int i = 0; i < lines.count; i++) {
        lines.lines[i].pv.length = 0;
        lines.lines[i].score = -SCORE_INF;
        lines.lines[i].depth = 0;
    }
}

void iterative_deepening(SearchThread* t) {
    SearchControl* control = t->control;
    const SearchLimits& limits = control->limits;
    SearchResults& r = control->results;
    Position* pos = &t->pos;
    MoveList list;
    reset_results(control);

    // A book move, when the game is still in the book, ends the search before it starts. The
    // book is for standard chess only.
    if (control->status == THINKING && control->book && limits.options.own_book && !limits.options.chess960 &&
        uint32_t(pos->key_count) <= uint32_t(limits.options.book_move_limit) && !is_draw_by_rule(pos)) {
        r.best_move = book_probe(control->book, pos, &list);
        if (r.best_move) return;
    }
    r.easy_state = 0;
    tt_new_search(t->tt);

    TransEntry stored;
    TransEntry* entry = tt_probe(t->tt, pos->key, &stored);
    Move hash_move = entry ? tt_entry_move(entry) : 0;
    if (hash_move == 0) extend_time(control, limits.time_per_move / 2);

    // The root is ply 0 of the search, whatever the game's ply count.
    pos->ply = 0;
    start_node_list(&list, t, SEQ_MAIN, hash_move, -SCORE_INF, 1, pinned_pieces(pos, pos->side));
    if (limits.moves_limited) {
        int count = 0;
        while (count < SEARCH_MOVES_CAPACITY - 1 && limits.search_moves[count] != 0) {
            list.items[count].move = limits.search_moves[count];
            list.items[count].score = 0;
            count++;
        }
        list.count = count;
    } else {
        gen_legal(pos, &list, limits.depth_limited && limits.max_depth == UNLIMITED_DEPTH);
    }
    score_root(&list);
    if (list.count == 0) {
        log_printf(LOG_FILE | LOG_DUMP, "info string No legal moves found!\n");
        dump_board(pos);
        // Analysis and pondering end on "stop" or "ponderhit" all the same; thinking at once.
        if (control->status == ANALYSING || control->status == PONDERING) wait_for_stop(control);
        return;
    }
    rank_root_by_tables(t, &list);
    r.root_move_count = list.count;
    Move fallback = first_root_move(&list);
    start_root_lines(t, limits.options.multi_pv, list.count);

    // Limited play (UCI_LimitStrength) below full strength has its own iterations and chooses
    // its move itself, on this thread alone; any other search starts the helper threads.
    const bool limited = strength_search_wanted(limits.options);
    ThreadPool* helpers = limited ? nullptr : t->pool;
    if (helpers) helpers->start_helpers(t, &list);
    if (limited) strength_search(t, &list);
    else for (int depth = 1; depth <= MAX_ITERATION_DEPTH; depth++) {
        search_iteration(t, &list, depth);
        if (search_aborted(t)) break;
    }
    if (!search_aborted(t)) {
        bool limited_by_nodes = r.node_stop != NO_NODE_LIMIT && !limits.depth_limited && !limits.time_limited;
        if ((limits.depth_limited || limits.time_limited || limited_by_nodes) && control->status == THINKING) {
            log_printf(LOG_CONSOLE | LOG_FILE, "info string max depth, but can stop ");
            if (limits.depth_limited) log_printf(LOG_CONSOLE | LOG_FILE, " depth limited %d\n", limits.max_depth);
            if (limits.time_limited) log_printf(LOG_CONSOLE | LOG_FILE, " time limited\n");
            if (limited_by_nodes) log_printf(LOG_CONSOLE | LOG_FILE, " nodes limited\n");
            control->status = ABORTED;
        } else {
            wait_for_stop(control);
        }
    }
    if (helpers) helpers->stop_helpers();
    // Stopped before any root move was scored: play the move that would have been searched first.
    if (r.best_move == 0) r.best_move = fallback;
}
