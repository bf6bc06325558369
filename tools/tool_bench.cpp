// corvinet-tools bench [depth]: the engine's bench, closed by "bench <nodes> nodes <nps> nps".
#include <cstdio>

#include "tools/tools.h"
#include "uci/bench.h"

int tool_bench(int argc, char** argv) {
    int depth = 0;
    if (!bench_depth_from_args(argc, argv, &depth)) return 2;
    const BenchResult result = run_bench(depth);
    std::printf("bench %llu nodes %llu nps\n", (unsigned long long)result.nodes, (unsigned long long)result.nps);
    return 0;
}
