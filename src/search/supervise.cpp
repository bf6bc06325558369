/*
 * Keeps a running search within its node and time limits and reports its progress. The periodic
 * tick takes in input, then tests the limits in a fixed order: nodes, easy move, soft deadline,
 * absolute deadline. Control passes through the shared status: setting it to ABORTED makes the
 * search unwind, and a ponder hit turns pondering into thinking, which puts those limits in force.
 * Both kinds of progress line update last_info_time, so the periodic one appears only after a
 * silence.
 */
#include "search/supervise.h"

#include <cstdio>
#include <cstring>

#include "movegen/legal.h"
#include "search/tables.h"
#include "search/time_rules.h"
#include "search/tt.h"
#include "util/clock.h"
#include "util/log.h"
#include "util/text_buffer.h"

namespace {

constexpr int64_t PROGRESS_LINE_INTERVAL_MS = 1000;

void abort_for_time(SearchControl* control, int64_t elapsed) {
    control->status = ABORTED;
    log_printf(LOG_FILE, "info string Aborting search: time spent = %d\n", int(elapsed));
}

}  // namespace

void search_poll_tick(SearchThread* t) {
    SearchControl* control = t->control;
    const SearchLimits& limits = control->limits;
    SearchResults& r = control->results;
    // Cleared before the first return, so helpers restart their count too.
    t->poll_count = 0;
    if (t->helper) {
        // A helper only reports its nodes: the main thread keeps the time and the limits.
        report_helper_nodes(t);
        return;
    }
    // Input comes before the status is read below, so a "stop" or "ponderhit" taken here counts in
    // this same tick.
    poll_search_input(control);
    const uint64_t nodes = search_nodes(t);

    int64_t now = now_ms();
    int64_t elapsed = now - limits.start_time;
    if (now - r.last_info_time > PROGRESS_LINE_INTERVAL_MS) {
        // Milliseconds to seconds: 3000000 nodes in 1500 ms give 2000000. The test avoids dividing
        // by zero in the first millisecond.
        uint64_t nps = elapsed > 0 ? nodes * 1000 / uint64_t(elapsed) : 0;
        log_printf(LOG_CONSOLE, "info time %llu nodes %llu hashfull %d nps %llu \n",
                   (unsigned long long)elapsed, (unsigned long long)nodes, tt_hashfull(t->tt),
                   (unsigned long long)nps);
        r.last_info_time = now;
    }

    // Only THINKING is ended by the checks below; pondering and analysing searches run past them.
    int status = control->status;
    // A node limit ("go nodes") ends a thinking search at the first check after it is reached.
    if (status == THINKING && nodes >= r.node_stop) {
        control->status = ABORTED;
        log_printf(LOG_FILE, "info string Aborting search: nodes = %llu\n", (unsigned long long)nodes);
        return;
    }

    // An easy move has its own, earlier deadline; the other limits wait for it.
    if (r.easy_state != 0 && !r.researching) {
        if (status == THINKING && limits.time_limited && easy_move_due_at_tick(limits, r.easy_state, now)) {
            log_printf(LOG_FILE, "info string easy move: time = %d\n", int(elapsed));
            control->status = ABORTED;
        }
        // Leaves even when the easy move is not due yet. During a full-window search of a later
        // root move this branch is skipped, and the ordinary deadlines apply.
        return;
    }

    if (now <= r.time_limit || !limits.time_limited || status != THINKING) return;
    // Past the absolute limit no extension is considered.
    if (now >= limits.abs_limit) {
        abort_for_time(control, elapsed);
        return;
    }
    int64_t extension;
    if (!time_extension(r, limits.time_per_move, &extension)) {
        abort_for_time(control, elapsed);
        return;
    }
    extend_time(control, extension);
    log_printf(LOG_FILE, "info string Time is extended in search: time = %d\n", int(elapsed));
}

void on_ponderhit(SearchControl* control) {
    const SearchResults& r = control->results;
    // Pondering time counts here, since the absolute limit is a clock time and does not restart at
    // the hit.
    if (searched_enough(r, r.iteration_depth) || now_ms() > control->limits.abs_limit) {
        control->status = ABORTED;
        log_printf(LOG_FILE, "info string Has searched enough the ponder move: aborting\n");
    } else {
        control->status = THINKING;
    }
}

namespace {

constexpr size_t PV_INFO_TEXT_SIZE = 2048;

}  // namespace

void print_pv_info(const SearchThread* t, const PvLine* line, int depth, int alpha, int beta, int score,
                   int multipv) {
    if (t->helper) return;
    SearchControl* control = t->control;
    SearchResults& r = control->results;
    const uint64_t nodes = search_nodes(t);
    int64_t now = now_ms();
    r.last_info_time = now;
    int64_t elapsed = now - control->limits.start_time;

    char text[PV_INFO_TEXT_SIZE];
    TextBuffer b = text_buffer(text, sizeof text);
    text_append(&b, "info depth %d ", depth);
    if (reports_table_score(control, score)) {
        // The tables' verdict is exact, whatever window the search had.
        score = r.root_table_score;
        // An open window makes the score print without a bound tag.
        alpha = -SCORE_INF;
        beta = SCORE_INF;
    }
    if (multipv > 0) text_append(&b, "multipv %d ", multipv);
    if (score >= SCORE_MATE_BOUND || score <= -SCORE_MATE_BOUND) {
        // Mate scores lie their distance in plies from SCORE_INF, shown here in moves: SCORE_INF -
        // 3 gives (3 + 1) / 2 = 2, and -SCORE_INF + 4 gives -2.
        int mate = score > 0 ? (SCORE_INF + 1 - score) / 2 : -((score + SCORE_INF) / 2);
        text_append(&b, "score mate %d ", mate);
    } else if (score >= beta) {
        text_append(&b, "score cp %d lowerbound ", score);
    } else if (score > alpha) {
        text_append(&b, "score cp %d ", score);
    } else {
        text_append(&b, "score cp %d upperbound ", score);
    }
    text_append(&b, "time %llu ", (unsigned long long)elapsed);
    text_append(&b, "nodes %llu ", (unsigned long long)nodes);
    text_append(&b, "hashfull %d ", tt_hashfull(t->tt));
    // Over the first 10 ms the rate is left out, which also rules out a zero divisor.
    if (elapsed > 10) text_append(&b, "nps %llu ", (unsigned long long)(nodes * 1000 / uint64_t(elapsed)));
    if (tb_largest() > 0) text_append(&b, "tbhits %llu ", (unsigned long long)search_tb_hits(t));
    text_append(&b, "pv ");
    // Clamped to the capacity of PvLine::moves, so the loop stays inside the array.
    int length = line->length < 0 ? 0 : (line->length > MAX_PLY + 1 ? MAX_PLY + 1 : line->length);
    for (int i = 0; i < length; i++) text_append(&b, "%s ", move_text(line->moves[i]).text);
    text_append(&b, "\n");
    log_printf(LOG_CONSOLE, "%s", text);
}
