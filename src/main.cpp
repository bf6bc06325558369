// Corvinet: a UCI chess engine. Without arguments it is the UCI engine, set up entirely through
// UCI options; "corvinet bench [depth]" runs the bench and ends with "<nodes> nodes <nps> nps",
// the line testing frameworks read.
#include <cstdio>
#include <cstring>

#include "uci/bench.h"
#include "uci/uci.h"

namespace {

constexpr int EXIT_USAGE = 2;

int bench_command(int argc, char** argv) {
    int depth = 0;
    if (!bench_depth_from_args(argc, argv, &depth)) return EXIT_USAGE;
    build_static_tables();
    const BenchResult result = run_bench(depth);
    std::printf("%llu nodes %llu nps\n", (unsigned long long)result.nodes, (unsigned long long)result.nps);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        engine_startup();
        command_loop();
    }
    if (std::strcmp(argv[1], "bench") == 0) return bench_command(argc - 2, argv + 2);
    std::fprintf(stderr, "usage: corvinet [bench [depth]]   (no arguments: the UCI engine)\n");
    return EXIT_USAGE;
}
