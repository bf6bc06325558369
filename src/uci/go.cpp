#include "uci/go.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "eval/evaluate.h"
#include "movegen/legal.h"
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

// The time plan's rules (plan_time); the most moves to go it believes and the hard limit's
// share of the time available are the parameter set's (search/params.h).

// A share of a time: numerator / denominator, in 64-bit integers truncating toward zero.
struct TimeShare {
    int64_t numerator;
    int64_t denominator;
};
constexpr int64_t share_of(int64_t time, TimeShare share) { return time * share.numerator / share.denominator; }

constexpr TimeShare USABLE_CLOCK = {95, 100};  // of the clock time, what a plan may use (before the buffer)
constexpr TimeShare INCREMENT_SPENT = {4, 5};  // of the increment, what both deadlines add
constexpr TimeShare PONDER_EXTRA = {1, 4};     // of the target, what pondering adds
constexpr TimeShare OVERDUE = {1, 20};         // of the increment, both deadlines once the time is up
constexpr int64_t MIN_PLAN_MS = 2;             // the shortest deadline of any plan
constexpr int64_t PERCENT = 100;                // the denominator of the set's hard_limit_percent

// The decimal number that starts one character after the word: true with *value set (values
// beyond the 32-bit range clamped), false with *value 0 when the word is absent or no number
// can be read there.
bool word_number(const char* text, const char* word, int32_t* value) {
    *value = 0;
    const char* at = std::strstr(text, word);
    if (!at) return false;
    at += std::strlen(word);
    if (*at == '\0') return false;  // the word ends the line: nothing follows it
    at++;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(at, &end, 10);
    if (end == at) return false;
    *value = v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : int32_t(v));
    return true;
}

// The number after the word, 0 when there is none (word_number).
int32_t word_value(const char* text, const char* word) {
    int32_t value;
    word_number(text, word, &value);
    return value;
}

int has_word(const char* text, const char* word) { return std::strstr(text, word) != nullptr; }

}  // namespace

void parse_go_params(const char* text, GoParams* p) {
    p->infinite = has_word(text, "infinite");
    p->ponder = has_word(text, "ponder");
    p->has_wtime = word_number(text, "wtime", &p->wtime);
    p->has_btime = word_number(text, "btime", &p->btime);
    p->winc = word_value(text, "winc");
    p->binc = word_value(text, "binc");
    p->movestogo = word_value(text, "movestogo");
    p->depth = word_value(text, "depth");
    p->nodes = word_value(text, "nodes");
    p->mate = word_value(text, "mate");
    p->movetime = word_value(text, "movetime");
}

TimePlan plan_time(int64_t time, int64_t increment, int32_t movestogo, int32_t ponder, int32_t time_buffer,
                   const SearchParams& params) {
    TimePlan plan;
    if (time <= 0) {
        const int64_t overdue = share_of(increment, OVERDUE);
        plan.target = plan.hard = overdue > MIN_PLAN_MS ? overdue : MIN_PLAN_MS;
        return plan;
    }
    int64_t available = share_of(time, USABLE_CLOCK) - time_buffer;
    if (available < 0) available = 0;
    const int64_t most_moves = params.moves_to_go;
    int64_t moves = (movestogo >= 1 && movestogo <= most_moves) ? movestogo : most_moves;
    int64_t target = share_of(increment, INCREMENT_SPENT) + available / moves;
    if (ponder) target += share_of(target, PONDER_EXTRA);
    if (target > available) target = available;
    const TimeShare hard_limit = {params.hard_limit_percent, PERCENT};  // of the time available, what the hard limit adds
    int64_t hard = share_of(increment, INCREMENT_SPENT) + share_of(available, hard_limit);
    if (hard < target) hard = target;
    if (hard > available) hard = available;
    if (target < MIN_PLAN_MS) target = MIN_PLAN_MS;
    if (hard < MIN_PLAN_MS) hard = MIN_PLAN_MS;
    plan.target = target;
    plan.hard = hard;
    return plan;
}

void prepare_search(Engine& engine, const Position* pos, const GoParams* p, const char* text) {
    const EngineOptions& options = engine.options();
    SearchControl& control = engine.control();
    SearchLimits& limits = control.limits;
    limits = SearchLimits{};
    control.status = ABORTED;
    control.poll_input = nullptr;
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
    // The side to move's clock, when given, plans the time (over "movetime"); at 0 or below the
    // time is up and the move is due at once.
    int32_t time = pos->side == WHITE ? p->wtime : p->btime;
    int32_t increment = pos->side == WHITE ? p->winc : p->binc;
    if (pos->side == WHITE ? p->has_wtime : p->has_btime) {
        limits.time_limited = true;
        TimePlan plan = plan_time(time, increment, p->movestogo, p->ponder, options.time_buffer,
                                  engine.param_set(options.use_nnue));
        log_printf(LOG_FILE, "info string Time is limited: ");
        log_printf(LOG_FILE, "max = %d, ", int(plan.target));
        log_printf(LOG_FILE, "abs = %d\n", int(plan.hard));
        limits.time_per_move = plan.target;
        limits.soft_limit = limits.start_time + plan.target;
        limits.abs_limit = limits.start_time + plan.hard;
    }
    limits.options = static_cast<const SearchOptions&>(options);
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
    eval.draw_score[pos->side] = -options.contempt;
    eval.draw_score[pos->side ^ 1] = options.contempt;
    engine.start_search(pos, eval, POLL_INTERVAL);
}

void go_command(UciSession& session, const char* text) {
    GoParams params;
    parse_go_params(text, &params);
    prepare_search(session.engine, &session.position, &params, text);
    search_and_report(session);
}

void search_and_report(UciSession& session) {
    Engine& engine = session.engine;
    engine.control().poll_input = [&session](SearchControl* control) { poll_input(session, control); };
    engine.search();
    engine.control().poll_input = nullptr;
    if (session.quit_requested) return;  // "quit" arrived during the search: no "bestmove"

    const SearchResults& r = engine.results();
    if (r.best_move != 0) {
        log_printf(LOG_CONSOLE | LOG_FILE, "bestmove %s", move_text(r.best_move).text);
        if (r.ponder_move != 0) log_printf(LOG_CONSOLE | LOG_FILE, " ponder %s", move_text(r.ponder_move).text);
        log_printf(LOG_CONSOLE | LOG_FILE, "\n\n");
    } else {
        // Every "go" gets its "bestmove": the null move when there is nothing to play.
        log_printf(LOG_CONSOLE | LOG_FILE, "info string No legal move found. Start a new game.\n");
        log_printf(LOG_CONSOLE | LOG_FILE, "bestmove 0000\n\n");
    }
}
