// corvinet-tools: developer commands over the engine's core library.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/tools.h"
#include "uci/uci.h"

namespace {

// One row of the command table that main searches. The two help fields depend on each other: where
// own_help is false, main passes details to fputs, so it must not be null; where own_help is true,
// main never reads details and the rows leave it null.
struct ToolCommand {
    const char* name;
    // Called without the program and command names, so its argv[0] is the first real argument, and
    // its count may be 0.
    int (*run)(int, char**);
    // Starts with the command's own name, since the text printed before it is only an indent or
    // the program name, and has no newline at its end because both printers add one.
    const char* usage;
    bool own_help;  // the command answers "--help" itself, with more than its usage line
    // For a command without its own help: the lines "--help" prints after the usage line, its
    // arguments and what it prints (each line indented, each ending in a newline).
    const char* details;
};

// The arguments and output of the commands whose "--help" this table answers.
constexpr const char* KEY_DETAILS =
    "  prints 'key 0x<hex>', the position's key, and 'pawn_key 0x<hex>', its pawns' key\n";
constexpr const char* FEN_DETAILS =
    "  prints the position written back as a FEN of four fields (men, side to move, castling,\n"
    "  en passant)\n";
constexpr const char* PERFT_DETAILS =
    "  --chess960  reads the FEN by the Chess960 rules (Shredder-FEN or X-FEN castling field) and\n"
    "              writes castling as the king taking its rook\n"
    "  depth       plies of the tree, 0..32\n"
    "  FEN         the root (default: the start position)\n"
    "  prints '<move> <count>' for each legal root move, then 'total <count>'; on standard error\n"
    "  the time, with the nodes per second when the count took 10 ms or more\n";
constexpr const char* EVAL_DETAILS =
    "  --nnue      also the learned evaluation's score, with the built-in net\n"
    "  --net FILE  also the learned evaluation's score, with that net file\n"
    "  prints 'eval <score>', the hand-tuned evaluation in centipawns for the side to move, with\n"
    "  --nnue or --net 'nnue <score> (<net>)', then the board dump\n";
constexpr const char* BENCH_DETAILS =
    "  depth       plies of each search, 1..127 (default 10)\n"
    "  lines       principal variations searched, as MultiPV does, 1..256 (default 1)\n"
    "  threads     search threads, as Threads does, 1..256 (default 1); every thread's nodes count,\n"
    "              and more than one thread does not give the same total twice\n"
    "  --nnue      evaluates with the learned evaluation's built-in net, as Use NNUE does\n"
    "  --net FILE  evaluates with the net of that file, as EvalFile sets it (a net of any shape the\n"
    "              engine runs)\n"
    "  searches each of the 45 bench positions from cleared tables, one line a position, then\n"
    "  prints 'bench <nodes> nodes <nps> nps'; the node total is the same on every run and machine\n";
constexpr const char* EVALBENCH_DETAILS =
    "  n           positions, 1..1000000 (default 4000), from random games from the start position\n"
    "  seed        the random games' seed (default 20261215)\n"
    "  evaluates the positions with the evaluation cache off, over and over for a second, and\n"
    "  prints the positions, seed and checksum of the scores (builds that evaluate alike agree),\n"
    "  then the evaluations per second\n";
constexpr const char* TB_DETAILS =
    "  folders     Syzygy table folders, separated as for SyzygyPath (':', on Windows ';')\n"
    "  prints 'verdict <win|cursed-win|draw|blessed-loss|loss>', counting the FEN's fifty-move\n"
    "  count, 'dtz <plies>', then 'move <move> <verdict> <dtz>' for each legal move; exit code 1\n"
    "  ('verdict none') when the position is not in the tables\n";

// Row order is the order of the usage listing. The lookup stops at the first equal name, so names
// must be unique. Where the tb row is compiled out, "tb" ends as an unknown command with exit code
// 2.
const ToolCommand commands[] = {
    {"key", tool_key, "key <FEN>            position key and pawn key", false, KEY_DETAILS},
    {"fen", tool_fen, "fen <FEN>            the position written back as FEN", false, FEN_DETAILS},
    {"perft", tool_perft, "perft [--chess960] <depth> [FEN]  legal move tree counts", false, PERFT_DETAILS},
    {"eval", tool_eval, "eval [--nnue | --net FILE] <FEN>  static evaluation (and the net's) and board dump", false,
     EVAL_DETAILS},
    {"bench", tool_bench, "bench [depth [lines [threads]]] [--nnue | --net FILE]  fixed-depth search over the bench positions",
     false, BENCH_DETAILS},
    {"evalbench", tool_evalbench, "evalbench [n] [seed] evaluations per second, cache off", false, EVALBENCH_DETAILS},
#if CORVINET_SYZYGY  // the tool is built with tablebase support only (tb/syzygy.h)
    {"tb", tool_tb, "tb <folders> <FEN>   tablebase verdict and distance to zeroing of each move", false, TB_DETAILS},
#endif
    {"datagen", tool_datagen, "datagen --out FILE [...]  self-play games for training data (--help for more)", true,
     nullptr},
    {"data", tool_data, "data <count|validate|print|merge|shuffle|from-pgn> ...  training-data files (--help for more)",
     true, nullptr},
    {"match", tool_match, "match --engine CMD --engine CMD --openings EPD --games N [...]  engine against engine (--help for more)",
     true, nullptr},
    {"train", tool_train, "train --data FILE --out NET [...]  trains the learned evaluation's net (--help for more)",
     true, nullptr},
};

// The caller picks the stream: standard output when help was asked for, standard error after a
// wrong call, so that redirected results don't mix with it.
void usage(FILE* out) {
    std::fprintf(out, "usage: corvinet-tools <command> [arguments]\n");
    for (const ToolCommand& c : commands) std::fprintf(out, "  %s\n", c.usage);
}

bool is_help(const char* word) {
    return std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0 || std::strcmp(word, "help") == 0;
}

}  // namespace

// Word boundaries are lost: "a" and "b c" give "a b c", the same as three separate words. With
// argc 0 the result is empty.
std::string tools_join(int argc, char** argv) {
    std::string joined;
    for (int i = 0; i < argc; i++) {
        // The blank goes before every word but the first, so none is added at either end.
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
    // Only a help word standing alone counts here; "--help perft" goes on to the table, matches no
    // name and is reported as unknown.
    if (argc == 2 && is_help(argv[1])) {
        usage(stdout);
        return 0;
    }
    for (const ToolCommand& c : commands) {
        if (std::strcmp(argv[1], c.name) != 0) continue;
        // The help word must be the sole argument: "perft --help" is answered here, while "perft
        // --help 3" runs the command with both words. Commands with own_help receive the word
        // themselves.
        if (!c.own_help && argc == 3 && is_help(argv[2])) {
            std::printf("usage: corvinet-tools %s\n", c.usage);
            std::fputs(c.details, stdout);
            return 0;
        }
        // Done after the help checks and before the handler, so each command starts with this call
        // completed, while help and unknown names return without its cost.
        build_static_tables();
        // For "corvinet-tools perft 5", argc is 3, so the handler gets a count of 1 and "5" as
        // argv[0]. Its result becomes the exit code of the process.
        return c.run(argc - 2, argv + 2);
    }
    // Reached only when no row matched, since a match returns from inside the loop.
    std::fprintf(stderr, "corvinet-tools: unknown command '%s'\n", argv[1]);
    usage(stderr);
    return 2;
}
