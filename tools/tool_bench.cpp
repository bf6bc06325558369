// corvinet-tools bench [depth [lines [threads]]]: the engine's bench, closed by "bench <nodes> nodes
// <nps> nps"; lines (default 1) is the number of principal variations searched, as MultiPV sets it,
// and threads (default 1) the number of search threads, as Threads sets it.
#include <cstdio>
#include <cstdlib>

#include "search/pool.h"
#include "search/root.h"
#include "tools/tools.h"
#include "uci/bench.h"

namespace {

// A whole-word count 1..most into *value; false for anything else.
bool count_argument(const char* text, int most, int* value) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || n < 1 || n > most) return false;
    *value = int(n);
    return true;
}

}  // namespace

int tool_bench(int argc, char** argv) {
    int depth = 0;
    if (!bench_depth_from_args(argc > 1 ? 1 : argc, argv, &depth)) return 2;
    int lines = 1;
    if (argc > 1 && !count_argument(argv[1], MAX_MULTI_PV, &lines)) {
        std::fprintf(stderr, "bench: lines (MultiPV) must be 1..%d\n", MAX_MULTI_PV);
        return 2;
    }
    int threads = 1;
    if (argc > 2 && (argc > 3 || !count_argument(argv[2], MAX_SEARCH_THREADS, &threads))) {
        std::fprintf(stderr, "bench: threads must be 1..%d\n", MAX_SEARCH_THREADS);
        return 2;
    }
    const BenchResult result = run_bench(depth, lines, threads);
    std::printf("bench %llu nodes %llu nps\n", (unsigned long long)result.nodes, (unsigned long long)result.nps);
    return 0;
}
