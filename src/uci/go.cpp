#include "uci/go.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "eval/evaluate.h"
#include "movegen/legal.h"
#include "search/pool.h"
#include "search/root.h"
#include "search/state.h"
#include "search/supervise.h"
#include "tb/syzygy.h"
#include "uci/options.h"
#include "uci/search_input.h"
#include "uci/uci.h"
#include "util/clock.h"
#include "util/log.h"

namespace {

constexpr int MAX_MOVES_TO_GO = 30;

// The decimal number that starts one character after the word, or 0 when the word is absent
// or no number can be read there. Values beyond the 32-bit range are clamped.
int32_t word_value(const char* text, const char* word) {
    const char* at = std::strstr(text, word);
    if (!at) return 0;
    at += std::strlen(word);
    if (*at == '\0') return 0;  // the word ends the line: nothing follows it
    at++;
    errno = 0;
    long long v = std::strtoll(at, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}

int has_word(const char* text, const char* word) { return std::strstr(text, word) != nullptr; }

}  // namespace

SearchControl search_control;

void parse_go_params(const char* text, GoParams* p) {
    p->infinite = has_word(text, "infinite");
    p->ponder = has_word(text, "ponder");
    p->wtime = word_value(text, "wtime");
    p->btime = word_value(text, "btime");
    p->winc = word_value(text, "winc");
    p->binc = word_value(text, "binc");
    p->movestogo = word_value(text, "movestogo");
    p->depth = word_value(text, "depth");
    p->nodes = word_value(text, "nodes");
    p->mate = word_value(text, "mate");
    p->movetime = word_value(text, "movetime");
}

TimePlan plan_time(int64_t time, int64_t increment, int32_t movestogo, int32_t ponder, int32_t time_buffer) {
    TimePlan plan;
    int64_t available = time * 95 / 100 - time_buffer;
    if (available < 0) available = 0;
    int64_t moves = (movestogo >= 1 && movestogo <= MAX_MOVES_TO_GO) ? movestogo : MAX_MOVES_TO_GO;
    int64_t target = increment * 4 / 5 + available / moves;
    if (ponder) target += target / 4;
    if (target > available) target = available;
    int64_t hard = increment * 4 / 5 + available * 2 / 5;
    if (hard < target) hard = target;
    if (hard > available) hard = available;
    if (target < 2) target = 2;
    if (hard < 2) hard = 2;
    plan.target = target;
    plan.hard = hard;
    return plan;
}

void prepare_search(const Position* pos, const GoParams* p, const char* text) {
    SearchControl& control = search_control;
    SearchLimits& limits = control.limits;
    limits = SearchLimits{};
    control.status = ABORTED;
    control.poll_input = poll_input;
    limits.max_depth = UNLIMITED_DEPTH;
    limits.start_time = now_ms();

    const char* moves_word = std::strstr(text, "searchmoves");
    if (moves_word) {
        MoveList legal;
        gen_legal(pos, &legal, 1);
        // The list starts 12 characters after the word; a shorter rest of line holds no moves.
        size_t rest = std::strlen(moves_word);
        if (rest > 12) parse_move_list(&legal, moves_word + 12, limits.search_moves, SEARCH_MOVES_CAPACITY);
    }

    if (p->infinite) {
        limits.depth_limited = true;
        limits.max_depth = UNLIMITED_DEPTH;
        log_printf(LOG_FILE, "info string Infinite\n");
    }
    if (p->depth > 0) {
        limits.depth_limited = true;
        limits.max_depth = p->depth;
        log_printf(LOG_FILE, "info string Depth is limited to %d half moves\n", p->depth);
    }
    if (p->mate > 0) {
        int plies = p->mate > 1000 ? 1999 : 2 * p->mate - 1;
        limits.max_depth = plies;
        limits.depth_limited = true;
        log_printf(LOG_FILE, "info string Mate in %d half moves\n", plies);
    }
    if (p->nodes > 0) {
        limits.nodes_limited = true;
        limits.node_limit = p->nodes;
        log_printf(LOG_FILE, "info string Nodes is limited to %d positions\n", p->nodes);
    }
    if (limits.search_moves[0] != 0) {
        limits.moves_limited = true;
        log_printf(LOG_FILE, "info string Moves is limited\n");
    }
    if (p->movetime > 0) {
        limits.time_limited = true;
        limits.time_per_move = p->movetime;
        limits.soft_limit = limits.abs_limit = limits.start_time + p->movetime;
        log_printf(LOG_FILE, "info string Fixed time per move: %d ms\n", p->movetime);
    }
    int32_t time = pos->side == WHITE ? p->wtime : p->btime;
    int32_t increment = pos->side == WHITE ? p->winc : p->binc;
    if (time > 0) {
        limits.time_limited = true;
        TimePlan plan = plan_time(time, increment, p->movestogo, p->ponder, engine_options.time_buffer);
        log_printf(LOG_FILE, "info string Time is limited: ");
        log_printf(LOG_FILE, "max = %d, ", int(plan.target));
        log_printf(LOG_FILE, "abs = %d\n", int(plan.hard));
        limits.time_per_move = plan.target;
        limits.soft_limit = limits.start_time + plan.target;
        limits.abs_limit = limits.start_time + plan.hard;
    }
    limits.options = static_cast<const SearchOptions&>(engine_options);
    limits.table_pieces = tb_probe_pieces(limits.options.syzygy_probe_limit);

    if (p->infinite) {
        control.status = ANALYSING;
        log_printf(LOG_FILE, "info string Search status is ANALYSING\n");
    } else if (p->ponder) {
        control.status = PONDERING;
        log_printf(LOG_FILE, "info string Search status is PONDERING\n");
    } else {
        control.status = THINKING;
        log_printf(LOG_FILE, "info string Search status is THINKING\n");
    }
    reset_results(&control);

    EvalContext eval;
    eval.draw_score[pos->side] = -engine_options.contempt;
    eval.draw_score[pos->side ^ 1] = engine_options.contempt;
    start_thread(&main_thread(), &control, pos, eval, POLL_INTERVAL);
}

void go_command(Position* pos, const char* text) {
    GoParams params;
    parse_go_params(text, &params);
    prepare_search(pos, &params, text);
    search_and_report();
}

void search_and_report() {
    iterative_deepening(&main_thread());
    if (quit_requested) return;  // "quit" arrived during the search: no "bestmove"

    const SearchResults& r = search_control.results;
    if (r.best_move != 0) {
        log_printf(LOG_CONSOLE | LOG_FILE, "bestmove %s", move_to_text(r.best_move));
        if (r.ponder_move != 0) log_printf(LOG_CONSOLE | LOG_FILE, " ponder %s", move_to_text(r.ponder_move));
        log_printf(LOG_CONSOLE | LOG_FILE, "\n\n");
    } else {
        // Every "go" gets its "bestmove": the null move when there is nothing to play.
        log_printf(LOG_CONSOLE | LOG_FILE, "info string No legal move found. Start a new game.\n");
        log_printf(LOG_CONSOLE | LOG_FILE, "bestmove 0000\n\n");
    }
}
