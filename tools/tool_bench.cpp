// corvinet-tools bench [depth [lines]]: the engine's bench, closed by "bench <nodes> nodes <nps> nps";
// lines (default 1) is the number of principal variations searched, as MultiPV sets it.
#include <cstdio>
#include <cstdlib>

#include "search/root.h"
#include "tools/tools.h"
#include "uci/bench.h"

int tool_bench(int argc, char** argv) {
    int depth = 0;
    if (!bench_depth_from_args(argc > 1 ? 1 : argc, argv, &depth)) return 2;
    int lines = 1;
    if (argc > 1) {
        char* end = nullptr;
        const long value = std::strtol(argv[1], &end, 10);
        if (argc > 2 || end == argv[1] || *end != '\0' || value < 1 || value > MAX_MULTI_PV) {
            std::fprintf(stderr, "bench: lines (MultiPV) must be 1..%d\n", MAX_MULTI_PV);
            return 2;
        }
        lines = int(value);
    }
    const BenchResult result = run_bench(depth, lines);
    std::printf("bench %llu nodes %llu nps\n", (unsigned long long)result.nodes, (unsigned long long)result.nps);
    return 0;
}
