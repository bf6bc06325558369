/*
 * Does the periodic work of a running search: it reads input, prints progress and decides when to
 * stop. Everything works through the shared search_info: stopping means setting thinking_status to
 * ABORTED, which the search routines notice and unwind from. A tick takes input first, then the
 * node limit, the easy-move deadline and finally the time limits, and these limits act only while
 * the status is THINKING. A ponder search is therefore not ended by them until on_ponderhit
 * changes the status.
 */
#include "uci/supervise.h"

#include <cstdio>
#include <cstring>

#include "movegen/legal.h"
#include "search/tables.h"
#include "search/tt.h"
#include "uci/input.h"
#include "uci/uci.h"
#include "util/clock.h"
#include "util/log.h"
#include "util/text_buffer.h"

namespace {

constexpr int POLL_LINE_SIZE = 256;  // the start of a line read during a search; the rest is dropped

void abort_for_time(int64_t elapsed) {
    search_info.thinking_status = ABORTED;
    log_printf(LOG_FILE, "info string Aborting search: time spent = %d\n", int(elapsed));
}

// Extra time once the soft limit has passed, or -1 when there is no reason to go on.
int64_t time_extension() {
    const SearchInfo& si = search_info;
    // With no best_score yet, the last two scores are compared; otherwise best_score is compared
    // with last_score. A drop of at least 30 buys time in steps of 10: a drop of 50 gives (50 -
    // 20) / 10 = 3 halves of time_per_move, a drop of 30 gives one half.
    if (si.best_score == -SCORE_INF && si.last_score + 30 <= si.score_before_last)
        return (int64_t(si.score_before_last - si.last_score - 20) / 10 * si.time_per_move) / 2;
    if (si.best_score != -SCORE_INF && si.best_score + 30 <= si.last_score)
        return (int64_t(si.last_score - si.best_score - 20) / 10 * si.time_per_move) / 2;
    if (si.researching || si.best_move_changed) return si.time_per_move / 2;
    return -1;
}

}  // namespace

void search_poll_tick() {
    SearchInfo& si = search_info;
    si.poll_count = 0;
    // Read before the limits are tested, so that a "stop" or "ponderhit" arriving now already
    // counts in the status tests below.
    poll_input();

    int64_t t = now_ms();
    int64_t elapsed = t - si.start_time;
    if (t - si.last_info_time > 1000) {
        // In the first millisecond elapsed is 0, which must not become a divisor.
        uint64_t nps = elapsed > 0 ? si.nodes * 1000 / uint64_t(elapsed) : 0;
        log_printf(LOG_CONSOLE, "info time %llu nodes %llu hashfull %d nps %llu \n",
                   (unsigned long long)elapsed, (unsigned long long)si.nodes, tt_hashfull(),
                   (unsigned long long)nps);
        si.last_info_time = t;
    }

    // A node limit ("go nodes") ends a thinking search at the first check after it is reached.
    if (si.nodes_limited && si.thinking_status == THINKING && si.nodes >= uint64_t(si.node_limit)) {
        si.thinking_status = ABORTED;
        log_printf(LOG_FILE, "info string Aborting search: nodes = %llu\n", (unsigned long long)si.nodes);
        return;
    }

    // An easy move has its own, earlier deadline; the other limits wait for it.
    if (si.easy_state != 0 && si.researching == 0) {
        // With time_per_move 4000, easy_state 1 stops the search after 2000 ms and easy_state 2
        // after 1000 ms.
        if (si.thinking_status == THINKING && si.time_limited &&
            elapsed > si.time_per_move / (2 * si.easy_state)) {
            log_printf(LOG_FILE, "info string easy move: time = %d\n", int(elapsed));
            si.thinking_status = ABORTED;
        }
        return;
    }

    // time_limit and abs_limit are clock readings compared with t, while the easy-move deadline is
    // a duration compared with elapsed.
    if (t <= si.time_limit || !si.time_limited || si.thinking_status != THINKING) return;
    if (t >= si.abs_limit) {
        abort_for_time(elapsed);
        return;
    }
    int64_t extension = time_extension();
    if (extension < 0) {
        abort_for_time(elapsed);
        return;
    }
    si.time_limit += extension;
    // The extended limit is tested again at later ticks and may be extended again, but never
    // beyond abs_limit: a limit of 10000 with an extension of 3000 and abs_limit 12000 becomes
    // 12000.
    if (si.time_limit > si.abs_limit) si.time_limit = si.abs_limit;
    log_printf(LOG_FILE, "info string Time is extended in search: time = %d\n", int(elapsed));
}

void poll_input() {
    char line[POLL_LINE_SIZE];
    int status = take_waiting_line(line, sizeof line);
    if (status == LINE_NOT_READY) return;
    if (status == LINE_END_OF_INPUT) std::strcpy(line, "quit");
    log_printf(LOG_FILE, "%s\n", line);
    if (std::strncmp(line, "quit", 4) == 0) {
        // The search unwinds at once and "go" ends the engine without a "bestmove".
        quit_requested = 1;
        search_info.thinking_status = ABORTED;
    } else if (std::strncmp(line, "stop", 4) == 0) {
        search_info.thinking_status = ABORTED;
        log_printf(LOG_FILE, "info string Aborting search\n");
    } else if (std::strncmp(line, "ponderhit", 9) == 0) {
        on_ponderhit();
    } else if (std::strncmp(line, "isready", 7) == 0) {
        // Answered at once: the search goes on undisturbed.
        log_printf(LOG_CONSOLE | LOG_FILE, "readyok\n");
    }
    // Any other command is dropped while a search runs.
}

void on_ponderhit() {
    SearchInfo& si = search_info;
    // From depth 8 on, a single root move or three mate iterations leave nothing worth waiting
    // for. Otherwise the search goes on under its limits; start_time is not reset, so the time
    // spent pondering counts as elapsed.
    if ((si.iteration_depth >= 8 && (si.root_move_count == 1 || si.mate_iterations >= 3)) ||
        now_ms() > si.abs_limit) {
        si.thinking_status = ABORTED;
        log_printf(LOG_FILE, "info string Has searched enough the ponder move: aborting\n");
    } else {
        si.thinking_status = THINKING;
    }
}

namespace {

constexpr size_t PV_INFO_TEXT_SIZE = 2048;

}  // namespace

void print_pv_info(const PvLine* line, int depth, int alpha, int beta, int score, int multipv) {
    SearchInfo& si = search_info;
    int64_t t = now_ms();
    // Holds back the plain progress line of search_poll_tick for another second.
    si.last_info_time = t;
    int64_t elapsed = t - si.start_time;

    char text[PV_INFO_TEXT_SIZE];
    TextBuffer b = text_buffer(text, sizeof text);
    text_append(&b, "info depth %d ", depth);
    if (reports_table_score(score)) {
        // The tables' verdict is exact, whatever window the search had.
        score = si.root_table_score;
        // The widened window makes the score print without a bound.
        alpha = -SCORE_INF;
        beta = SCORE_INF;
    }
    if (multipv > 0) text_append(&b, "multipv %d ", multipv);
    if (score >= SCORE_MATE_BOUND || score <= -SCORE_MATE_BOUND) {
        // Plies to mate become moves, negative when the side to move is mated: SCORE_INF - 1 gives
        // 1, SCORE_INF - 3 gives 2, and -SCORE_INF + 2 gives -1. Mates are tested before the
        // window, so they carry no bound.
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
    text_append(&b, "nodes %llu ", (unsigned long long)si.nodes);
    text_append(&b, "hashfull %d ", tt_hashfull());
    if (elapsed > 10) text_append(&b, "nps %llu ", (unsigned long long)(si.nodes * 1000 / uint64_t(elapsed)));
    if (tb_largest() > 0) text_append(&b, "tbhits %llu ", (unsigned long long)si.tb_hits);
    text_append(&b, "pv ");
    // Keeps the loop within 0 to MAX_PLY + 1 moves whatever length the line holds.
    int length = line->length < 0 ? 0 : (line->length > MAX_PLY + 1 ? MAX_PLY + 1 : line->length);
    for (int i = 0; i < length; i++) text_append(&b, "%s ", move_to_text(line->moves[i]));
    text_append(&b, "\n");
    log_printf(LOG_CONSOLE, "%s", text);
}
