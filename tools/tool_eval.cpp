// corvinet-tools eval [--nnue | --net FILE] <FEN>: the static evaluation from the side to move's
// view, then the board dump. With --nnue (the built-in net) or --net FILE the learned
// evaluation's score follows, and the dump shows it too.
#include <cstdio>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "eval/evaluate.h"
#include "nnue/active_net.h"
#include "nnue/reference.h"
#include "tools/tool_args.h"
#include "tools/tools.h"
#include "uci/bench.h"
#include "uci/dump.h"
#include "uci/options.h"
#include "uci/uci.h"

int tool_eval(int argc, char** argv) {
    bool loaded = false;
    if (const int code = take_net_file("eval", &argc, argv, &loaded)) return code;
    const bool nnue = take_nnue_flag(&argc, argv) || loaded;
    if (argc < 1) {
        std::fprintf(stderr, "eval: a FEN is needed\nusage: corvinet-tools eval [--nnue | --net FILE] <FEN>\n");
        return 2;
    }
    static Position pos;
    if (!read_fen_reported(&pos, tools_join(argc, argv).c_str())) {
        std::fprintf(stderr, "eval: the FEN was refused\n");
        return 1;
    }
    std::printf("eval %d\n", evaluate(&pos));
    if (nnue) {
        engine_options.use_nnue = true;  // the dump shows the net's score too
        std::printf("nnue %d (%s)\n", nnue_reference_evaluate(nnue_active_net(), &pos), nnue_active_net_name().c_str());
    }
    std::fputs(dump_text(&pos).text, stdout);
    return 0;
}
