// corvinet-tools: developer commands over the engine's core library.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/tools.h"
#include "uci/uci.h"

namespace {

// The function receives only the arguments after the command's name, and its return value becomes
// the exit code of the program.
struct ToolCommand {
    const char* name;
    int (*run)(int, char**);
    const char* usage;
};

// This one table drives both the dispatch in main and the usage text, which lists the commands in
// this order. A new tool needs a row here and a declaration in tools.h.
const ToolCommand commands[] = {
    {"key", tool_key, "key <FEN>            position key and pawn key"},
    {"fen", tool_fen, "fen <FEN>            the position written back as FEN"},
    {"perft", tool_perft, "perft [--chess960] <depth> [FEN]  legal move tree counts"},
    {"eval", tool_eval, "eval <FEN>           static evaluation and board dump"},
    {"bench", tool_bench, "bench [depth [lines]] fixed-depth search over the bench positions"},
    {"evalbench", tool_evalbench, "evalbench [n] [seed] evaluations per second, cache off"},
    {"tb", tool_tb, "tb <folders> <FEN>   tablebase verdict and distance to zeroing of each move"},
    {"datagen", tool_datagen, "datagen --out FILE [...]  self-play games for training data (--help for more)"},
    {"data", tool_data, "data <count|validate|print|merge|shuffle|from-pgn> ...  training-data files (--help for more)"},
    {"train", tool_train, "train --data FILE --out NET [...]  trains the learned evaluation's net (--help for more)"},
};

void usage() {
    std::fprintf(stderr, "usage: corvinet-tools <command> [arguments]\n");
    for (const ToolCommand& c : commands) std::fprintf(stderr, "  %s\n", c.usage);
}

}  // namespace

const char* tools_join(int argc, char** argv) {
    // The result points into this one static string, so it holds only until the next call and must
    // not be freed. With argc 0 it is an empty string.
    static std::string joined;
    joined.clear();
    for (int i = 0; i < argc; i++) {
        if (i) joined += ' ';
        joined += argv[i];
    }
    return joined.c_str();
}

int main(int argc, char** argv) {
    if (argc < 2) {
        usage();
        return 2;
    }
    for (const ToolCommand& c : commands) {
        if (std::strcmp(argv[1], c.name) == 0) {
            // Runs before whichever tool was chosen, so no tool builds the tables itself. For
            // "perft 5" argc is 3, and the tool gets argc 1 with "5" as argv[0].
            build_static_tables();
            return c.run(argc - 2, argv + 2);
        }
    }
    usage();
    return 2;
}
