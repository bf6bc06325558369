#include "uci/search_input.h"

#include <cstring>

#include "search/supervise.h"
#include "uci/input.h"
#include "uci/uci.h"
#include "util/log.h"

namespace {

constexpr int POLL_LINE_SIZE = 256;  // the start of a line read during a search; the rest is dropped

// True when the search ends by itself: it is thinking (not analysing, not pondering) and has a
// depth (or mate), node or time limit.
bool ends_by_itself(const SearchControl& control) {
    const SearchLimits& limits = control.limits;
    return control.status == THINKING && (limits.depth_limited || limits.nodes_limited || limits.time_limited);
}

// The input has ended during the search: no "stop" can come any more, and the engine ends once
// the "go" has answered. A search that ends by itself runs on to its limit without reading the
// input again; any other stops as on "stop". Either way it prints its "bestmove". (The hook is
// cleared while it runs: nothing of it is touched after this returns.)
void on_end_of_input(SearchControl* control) {
    if (ends_by_itself(*control)) {
        control->poll_input = nullptr;
        log_printf(LOG_FILE, "info string End of input: the search goes on to its limit\n");
    } else {
        control->status = ABORTED;
        log_printf(LOG_FILE, "info string End of input: stopping the search\n");
    }
}

}  // namespace

void poll_input(UciSession& session, SearchControl* control) {
    char line[POLL_LINE_SIZE];
    int status = take_waiting_line(line, sizeof line);
    if (status == LINE_NOT_READY) return;
    if (status == LINE_END_OF_INPUT) return on_end_of_input(control);
    log_printf(LOG_FILE, "%s\n", line);
    if (std::strncmp(line, "quit", 4) == 0) {
        // The search unwinds at once and "go" ends the engine without a "bestmove".
        session.quit_requested = true;
        control->status = ABORTED;
    } else if (std::strncmp(line, "stop", 4) == 0) {
        control->status = ABORTED;
        log_printf(LOG_FILE, "info string Aborting search\n");
    } else if (std::strncmp(line, "ponderhit", 9) == 0) {
        on_ponderhit(control);
    } else if (std::strncmp(line, "isready", 7) == 0) {
        // Answered at once: the search goes on undisturbed.
        log_printf(LOG_CONSOLE | LOG_FILE, "readyok\n");
    }
}
