// Corvinet: a UCI chess engine. Without arguments it is the UCI engine, set up entirely through
// UCI options; "corvinet bench [depth]" runs the bench and ends with "<nodes> nodes <nps> nps",
// the line testing frameworks read, evaluating as the engine does by default (Use NNUE; --nnue: with
// the learned evaluation in any build). Arguments that are commands run as command lines, in order,
// and the engine then ends: `corvinet "genfens 10 seed 1 book None" quit`, as OpenBench runs it.
// "corvinet --help" prints the usage.
#include <cstdio>
#include <cstring>
#include <memory>

#include "uci/bench.h"
#include "uci/net_arguments.h"
#include "uci/options.h"
#include "uci/uci.h"
#include "util/log.h"

namespace {

constexpr int EXIT_USAGE = 2;

const char* const USAGE =
    "usage: corvinet [bench [depth] [--nnue | --net FILE]]   (no arguments: the UCI engine)\n"
    "       corvinet \"<command>\"...    (UCI commands or genfens, run in order, then the end)\n"
    "       corvinet --help            (this text)\n";

int bench_command(int argc, char** argv) {
    NetArguments net;
    if (!take_net_arguments("bench", &argc, argv, &net)) return EXIT_USAGE;
    int depth = 0;
    if (!bench_depth_from_args(argc, argv, &depth)) return EXIT_USAGE;
    ActiveNet net_in_use;
    if (!load_net_arguments("bench", net, &net_in_use)) return EXIT_USAGE;
    build_static_tables();
    // A build whose default evaluation is the net (NNUE=1) benches with the net.
    const BenchResult result = run_bench(depth, 1, 1, net.use_nnue || option_defaults().use_nnue, net_in_use);
    std::printf("%llu nodes %llu nps\n", (unsigned long long)result.nodes, (unsigned long long)result.nps);
    return 0;
}

// True when every argument starts with the name of a command (is_command_name).
bool all_commands(int argc, char** argv) {
    for (int i = 0; i < argc; i++)
        if (!is_command_name(argv[i])) return false;
    return true;
}

// Starts the engine, runs each argument as a command line and ends ("quit" ends it at once).
[[noreturn]] void run_arguments(int argc, char** argv) {
    engine_startup();
    const auto session = std::make_unique<UciSession>();
    for (int i = 0; i < argc; i++) {
        log_printf(LOG_FILE, "Command: %s\n", argv[i]);
        if (!run_command(*session, argv[i])) break;
    }
    engine_exit(*session);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        engine_startup();
        const auto session = std::make_unique<UciSession>();
        command_loop(*session);
    }
    if (std::strcmp(argv[1], "bench") == 0) return bench_command(argc - 2, argv + 2);
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (all_commands(argc - 1, argv + 1)) run_arguments(argc - 1, argv + 1);
    std::fputs(USAGE, stderr);
    return EXIT_USAGE;
}
