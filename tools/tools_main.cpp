// corvinet-tools: developer commands over the engine's core library.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/tools.h"
#include "uci/uci.h"

namespace {

struct ToolCommand {
    const char* name;
    int (*run)(int, char**);
    const char* usage;
    bool own_help;  // the command answers "--help" itself, with more than its usage line
};

const ToolCommand commands[] = {
    {"key", tool_key, "key <FEN>            position key and pawn key", false},
    {"fen", tool_fen, "fen <FEN>            the position written back as FEN", false},
    {"perft", tool_perft, "perft [--chess960] <depth> [FEN]  legal move tree counts", false},
    {"eval", tool_eval, "eval [--nnue | --net FILE] <FEN>  static evaluation (and the net's) and board dump", false},
    {"bench", tool_bench, "bench [depth [lines [threads]]] [--nnue | --net FILE]  fixed-depth search over the bench positions", false},
    {"evalbench", tool_evalbench, "evalbench [n] [seed] evaluations per second, cache off", false},
#if CORVINET_SYZYGY  // the tool is built with tablebase support only (tb/syzygy.h)
    {"tb", tool_tb, "tb <folders> <FEN>   tablebase verdict and distance to zeroing of each move", false},
#endif
    {"datagen", tool_datagen, "datagen --out FILE [...]  self-play games for training data (--help for more)", true},
    {"data", tool_data, "data <count|validate|print|merge|shuffle|from-pgn> ...  training-data files (--help for more)",
     true},
    {"match", tool_match, "match --engine CMD --engine CMD --openings EPD --games N [...]  engine against engine (--help for more)",
     true},
    {"train", tool_train, "train --data FILE --out NET [...]  trains the learned evaluation's net (--help for more)",
     true},
};

void usage(FILE* out) {
    std::fprintf(out, "usage: corvinet-tools <command> [arguments]\n");
    for (const ToolCommand& c : commands) std::fprintf(out, "  %s\n", c.usage);
}

bool is_help(const char* word) {
    return std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0 || std::strcmp(word, "help") == 0;
}

}  // namespace

std::string tools_join(int argc, char** argv) {
    std::string joined;
    for (int i = 0; i < argc; i++) {
        if (i) joined += ' ';
        joined += argv[i];
    }
    return joined;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    if (argc == 2 && is_help(argv[1])) {
        usage(stdout);
        return 0;
    }
    for (const ToolCommand& c : commands) {
        if (std::strcmp(argv[1], c.name) != 0) continue;
        if (!c.own_help && argc == 3 && is_help(argv[2])) {
            std::printf("usage: corvinet-tools %s\n", c.usage);
            return 0;
        }
        build_static_tables();
        return c.run(argc - 2, argv + 2);
    }
    std::fprintf(stderr, "corvinet-tools: unknown command '%s'\n", argv[1]);
    usage(stderr);
    return 2;
}
