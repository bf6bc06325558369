// The argument of "position": startpos or a FEN, then a move list, on top of the position
// left by the previous command of the same input (inputs are split at line feeds).
#include <cstring>
#include <string>

#include "fuzz/fuzz_common.h"
#include "movegen/legal.h"
#include "uci/uci.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    fuzz_engine_reset();
    std::string text = fuzz_text(data, size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string command = text.substr(start, end - start);
        position_command(fuzz_session(), command.c_str());
        fuzz_check_position(&fuzz_session().position);
        start = end + 1;
    }
    MoveList legal;
    gen_legal(&fuzz_session().position, &legal, 1);
    fuzz_short_search(&fuzz_session().position, 1);
    return 0;
}
