// corvinet-tools bench [depth [lines [threads]]]: the engine's bench, closed by "bench <nodes> nodes
// <nps> nps"; lines (default 1) is the number of principal variations searched, as MultiPV sets it,
// and threads (default 1) the number of search threads, as Threads sets it. It evaluates as the
// engine does by default ("Use NNUE"); --nnue (anywhere) evaluates with the built-in net in any
// build, as "Use NNUE" does; --net FILE (anywhere) with the net of that file, as EvalFile sets it.
#include <cstdio>

#include "search/pool.h"
#include "search/root.h"
#include "tools/tool_args.h"
#include "tools/tools.h"
#include "uci/bench.h"
#include "uci/net_arguments.h"
#include "uci/options.h"

int tool_bench(int argc, char** argv) {
    NetArguments net;
    if (!take_net_arguments("bench", &argc, argv, &net)) return 2;
    if (argc > 3) {
        unexpected_argument("bench", argv[3]);
        return 2;
    }
    int depth = 0;
    if (!bench_depth_from_args(argc > 1 ? 1 : argc, argv, &depth)) return 2;
    int64_t lines = 1;
    if (argc > 1 && !positional_count("bench", "lines (MultiPV)", argv[1], 1, MAX_MULTI_PV, &lines)) return 2;
    int64_t threads = 1;
    if (argc > 2 && !positional_count("bench", "threads", argv[2], 1, MAX_SEARCH_THREADS, &threads)) return 2;
    ActiveNet net_in_use;
    if (!load_net_arguments("bench", net, &net_in_use)) return 1;
    // A build whose default evaluation is the net (NNUE=1) benches with the net.
    const BenchResult result =
        run_bench(depth, int(lines), int(threads), net.use_nnue || option_defaults().use_nnue, net_in_use);
    std::printf("bench %llu nodes %llu nps\n", (unsigned long long)result.nodes, (unsigned long long)result.nps);
    return 0;
}
