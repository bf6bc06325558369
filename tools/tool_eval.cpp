// corvinet-tools eval <FEN>: the static evaluation from the side to move's view, then the
// board dump.
#include <cstdio>

#include "board/fen.h"
#include "eval/evaluate.h"
#include "tools/tools.h"
#include "uci/dump.h"
#include "uci/uci.h"

int tool_eval(int argc, char** argv) {
    if (argc < 1) {
        std::fprintf(stderr, "usage: corvinet-tools eval <FEN>\n");
        return 2;
    }
    static Position pos;
    if (!read_fen_reported(&pos, tools_join(argc, argv))) {
        std::fprintf(stderr, "eval: the FEN was refused\n");
        return 1;
    }
    std::printf("eval %d\n", evaluate(&pos));
    std::fputs(dump_text(&pos), stdout);
    return 0;
}
