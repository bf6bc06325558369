// The "setoption" reader (first byte even) and the "go" parameter reader with everything
// "go" does before searching (first byte odd); hash sizes are capped and log files stay shut.
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_common.h"
#include "search/state.h"
#include "uci/go.h"
#include "uci/uci.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    fuzz_engine_reset();
    std::string text = fuzz_text(data + 1, size - 1);
    const char* t = text.c_str();
    if ((data[0] & 1) == 0) {
        if (fuzz_option_left_out(t)) return 0;
        setoption_command(fuzz_session().engine, t);
    } else {
        GoParams params;
        parse_go_params(t, &params);
        UciSession& session = fuzz_session();
        prepare_search(session.engine, &session.position, &params, t);
        const SearchLimits& si = session.engine.control().limits;
        if (si.time_limited && (si.soft_limit < si.start_time || si.abs_limit < si.soft_limit)) std::abort();
        if (si.depth_limited && si.max_depth < 1) std::abort();
        int n = 0;
        while (n < 256 && si.search_moves[n] != 0) n++;
        if (n == 256) std::abort();  // the list must end with a 0 word inside its array
    }
    return 0;
}
