// Whole command streams fed to the command loop, one line at a time through run_command, as
// the engine reads them: lines read during a search come from the same stream. Every "go" is
// held to a short search, "genfens" to a few openings without a book; hash sizes are capped and
// log files stay shut.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_common.h"
#include "search/state.h"
#include "uci/genfens.h"
#include "uci/go.h"
#include "uci/uci.h"

namespace {

// A "go" as the engine runs it, but never deeper than 3 plies or longer than about 20000
// nodes or 50 ms of thinking, and polling input every 256 nodes so that lines arriving
// during the search are met within a short search too.
void short_go(UciSession& session, const char* text) {
    GoParams params;
    parse_go_params(text, &params);
    prepare_search(session.engine, &session.position, &params, text);
    SearchLimits& si = session.engine.control().limits;
    if (!si.depth_limited || si.max_depth > 3) {
        si.depth_limited = true;
        si.max_depth = 3;
    }
    if (!si.nodes_limited || si.node_limit > 20000) {
        si.nodes_limited = true;
        si.node_limit = 20000;
    }
    if (si.time_limited) {
        if (si.soft_limit > si.start_time + 50) si.soft_limit = si.start_time + 50;
        if (si.abs_limit > si.start_time + 50) si.abs_limit = si.start_time + 50;
    }
    session.engine.main_thread().poll_interval = 256;
    search_and_report(session);
}

// The most openings a fuzzed "genfens" may ask for: each is a search of thousands of nodes.
constexpr uint64_t FUZZ_GENFENS_CAP = 2;

// Whether the fuzz run leaves out a "genfens" line: one the engine would accept that asks for
// more than FUZZ_GENFENS_CAP openings or reads a book (a file named by the input). Refused
// arguments are cheap and run. The arguments begin where run_command's handler takes them.
bool genfens_left_out(const char* text) {
    const char* arguments = std::strlen(text) > 7 ? text + 8 : text + 7;
    GenfensRequest request;
    std::string error;
    return parse_genfens(arguments, &request, &error) && (request.count > FUZZ_GENFENS_CAP || !request.book.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_engine_reset();
    if (size == 0) return 0;
    FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!in) return 0;
    command_input = in;
    UciSession& session = fuzz_session();
    std::vector<char> buffer(LINE_BUFFER_SIZE);
    char* line = buffer.data();
    for (;;) {
        if (read_command_line(line, LINE_BUFFER_SIZE) == LINE_END_OF_INPUT) break;
        if (std::strncmp(line, "setoption", 9) == 0 && fuzz_option_left_out(line)) continue;
        if (std::strncmp(line, "genfens", 7) == 0 && genfens_left_out(line)) continue;
        if (std::strncmp(line, "go", 2) == 0) {
            // Only "go" can match: the earlier prefixes start with other letters.
            const char* text = std::strlen(line) > 2 ? line + 3 : line + 2;
            short_go(session, text);
            if (session.quit_requested) break;
            continue;
        }
        if (!run_command(session, line)) break;
    }
    command_input = nullptr;
    std::fclose(in);
    fuzz_check_position(&session.position);
    return 0;
}
