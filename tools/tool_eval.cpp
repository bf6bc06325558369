// corvinet-tools eval [--nnue | --net FILE] <FEN>: the static evaluation from the side to move's
// view, then the board dump. With --nnue (the built-in net) or --net FILE the learned
// evaluation's score follows, and the dump shows it too.
#include <cstdio>

#include "board/fen.h"
#include "eval/evaluate.h"
#include "nnue/active_net.h"
#include "nnue/reference.h"
#include "tools/tools.h"
#include "uci/dump.h"
#include "uci/net_arguments.h"
#include "uci/uci.h"

int tool_eval(int argc, char** argv) {
    NetArguments net_arguments;
    if (!take_net_arguments("eval", &argc, argv, &net_arguments)) return 2;
    ActiveNet net_in_use;
    if (!load_net_arguments("eval", net_arguments, &net_in_use)) return 1;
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
    // The dump shows the net's score too.
    const NetParameters* net = net_arguments.use_nnue ? &net_in_use.parameters() : nullptr;
    if (net) std::printf("nnue %d (%s)\n", nnue_reference_evaluate(*net, &pos), net_in_use.name().c_str());
    std::fputs(dump_text(&pos, net).text, stdout);
    return 0;
}
