#include "uci/search_input.h"

#include <cstring>

#include "search/supervise.h"
#include "uci/input.h"
#include "uci/uci.h"
#include "util/log.h"

namespace {
constexpr int POLL_LINE_SIZE = 256;  // the start of a line read during a search; the rest is dropped
}

void poll_input(UciSession& session, SearchControl* control) {
    char line[POLL_LINE_SIZE];
    int status = take_waiting_line(line, sizeof line);
    if (status == LINE_NOT_READY) return;
    if (status == LINE_END_OF_INPUT) std::strcpy(line, "quit");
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
