// The bench positions and the run over them. The node total depends only on the positions and
// the depth: the search takes no decision on the clock and reads no input here.
#include "uci/bench.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "engine/engine.h"
#include "movegen/legal.h"
#include "search/state.h"
#include "uci/go.h"
#include "uci/options.h"
#include "util/clock.h"
#include "util/log.h"

namespace {

// Table sizes are part of what fixes the node total: another size changes which stored entries
// survive, and so which branches are cut. Changing either number therefore changes the total.
constexpr uint64_t BENCH_HASH_MB = 16;
constexpr int BENCH_PAWN_HASH_MB = 8;

// Openings, middlegames, endgames, mates in one and two, and promotions.
const char* const BENCH_FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2",
    "rnbqkbnr/ppp2ppp/4p3/3p4/3PP3/8/PPP2PPP/RNBQKBNR w KQkq d6 0 3",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4",
    "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R w KQ - 0 6",
    "rnbqkbnr/pp2pppp/2p5/3p4/3PP3/8/PPP2PPP/RNBQKBNR w KQkq d6 0 3",
    "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbqkbnr/pppp1ppp/8/4p3/2P5/8/PP1PPPPP/RNBQKBNR w KQkq e6 0 2",
    "rnbqkb1r/pp3ppp/3p1n2/2pP4/8/2N5/PP2PPPP/R1BQKBNR w KQkq - 0 6",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1BBPPP/R2QK2R w KQ - 0 8",
    "r2q1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1PN1PN2/PB2BPPP/R2Q1RK1 w - - 0 10",
    "2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 6 11",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPP1Q1PP/2KR3R w - - 0 14",
    "3r1rk1/p4ppp/2p1b3/2Np4/1P1P4/P3PN2/5PPP/2R2RK1 b - - 0 20",
    "r1bqr1k1/ppp2pbp/2np1np1/4p3/2PPP3/2N1BP2/PP2N1PP/R2QKB1R w KQ - 3 9",
    "2kr3r/ppp2ppp/2n1bn2/2b1p3/4P3/2NP1N2/PPP1BPPP/R1B2RK1 w - - 5 10",
    "r2qr1k1/1b1nbppp/p2p1n2/1p2p3/3PP3/1BP2N1P/PP1N1PP1/R1BQR1K1 w - - 1 13",
    "1r3rk1/5ppp/p1q1p3/2ppP3/5Q2/2P3P1/P4P1P/R3R1K1 w - - 0 22",
    "r4rk1/pp1nqppp/2pbpn2/3p4/2PP4/1P2PN2/PB1NBPPP/R2Q1RK1 w - - 2 10",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1",
    "8/5k2/8/3KP3/8/8/8/8 w - - 0 1",
    "8/8/1p1k4/p1p5/P1P5/1P1K4/8/8 w - - 0 1",
    "8/3k4/8/8/8/8/3K4/3R4 w - - 0 1",
    "8/8/8/8/8/3k4/8/2QK4 w - - 0 1",
    "8/8/8/3k4/8/8/2B5/1KN5 w - - 0 1",
    "1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1",
    "4k3/8/8/8/r7/8/4PK2/1R6 w - - 0 1",
    "8/8/8/3k4/8/3r4/8/3QK3 w - - 0 1",
    "6k1/5pp1/7p/8/8/1P5P/5PP1/6K1 w - - 0 1",
    "8/pp3k2/2p5/3p4/3P4/2P5/PP3K2/8 b - - 0 30",
    "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 10",
    "4r2k/6pp/7N/8/8/1Q6/8/6K1 w - - 0 1",
    "6k1/8/1q6/8/8/7n/6PP/4R2K b - - 0 1",
    "7k/8/5K2/8/8/8/8/6R1 w - - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    "8/1P6/8/8/8/8/k7/4K3 w - - 0 1",
    "8/6P1/8/8/8/8/p7/4K2k w - - 0 1",
    "3k4/1P6/8/8/8/8/6p1/3K4 b - - 0 1",
    "2r5/1P3k2/8/8/8/8/5K2/8 w - - 0 1",
};

}  // namespace

EngineOptions bench_options(uint64_t hash_mb) {
    EngineOptions options = option_defaults();
    // Narrowed to 32 bits without a check, so the caller must pass a size that fits int32_t;
    // run_bench passes 16.
    options.hash_mb = int32_t(hash_mb);
    options.pawn_hash_mb = BENCH_PAWN_HASH_MB;
    options.threads = 1;
    return options;
}

// Expects argv to begin after the word "bench", so argv[0] is the depth itself. The default is
// stored before any check, which means *depth holds BENCH_DEFAULT_DEPTH even when 0 is returned:
// only the return value tells a refusal from a run without arguments.
int bench_depth_from_args(int argc, char** argv, int* depth) {
    *depth = BENCH_DEFAULT_DEPTH;
    if (argc == 0) return 1;
    if (argc > 1) {
        std::fprintf(stderr, "bench: unexpected argument '%s'\n", argv[1]);
        return 0;
    }
    char* end = nullptr;
    const long value = std::strtol(argv[0], &end, 10);
    // Three kinds of bad text end here. Without digits, as in "x" or an empty argument, strtol
    // leaves end at the start; with "12x" end stops on the x; and a number too large for long
    // comes back as LONG_MAX, which the upper bound refuses. Testing the range on the long, before
    // the cast to int, keeps a huge value from wrapping into a valid depth.
    if (end == argv[0] || *end != '\0' || value < 1 || value > BENCH_MAX_DEPTH) {
        std::fprintf(stderr, "bench: depth must be 1..%d, not '%s'\n", BENCH_MAX_DEPTH, argv[0]);
        return 0;
    }
    *depth = int(value);
    return 1;
}

BenchResult run_bench(int depth, int lines, int threads, bool use_nnue, const ActiveNet& net) {
    // The default options, but for the lines, the threads and the evaluation, and tables of fixed
    // sizes.
    EngineOptions options = bench_options(BENCH_HASH_MB);
    options.multi_pv = lines;
    options.use_nnue = use_nnue;
    options.threads = threads;
    Engine engine(options, net);

    BenchResult result = {0, 0, 0};
    int number = 0;
    for (const char* fen : BENCH_FENS) {
        number++;
        Position pos;
        // A rejected FEN is reported but adds nothing to the totals, and since number has already
        // gone up, later lines keep their place in BENCH_FENS.
        if (!read_fen(&pos, fen)) {
            std::printf("%2d invalid position: %s\n", number, fen);
            continue;
        }
        engine.clear_tables();  // every position is searched as if alone
        GoParams params;
        // Zero stands for no limit in a field such as nodes, so the depth set below is what ends
        // the search.
        std::memset(&params, 0, sizeof params);
        params.depth = depth;
        int64_t ms;
        {
            ThreadConsoleOff quiet;  // the search prints nothing of its own
            prepare_search(engine, &pos, &params, "");
            engine.main_thread().poll_interval = INT64_MAX;  // no input polls, no clock tests
            // The clock starts after the tables are emptied and the search is prepared, so ms and
            // nps measure the search alone.
            int64_t start = now_ms();
            engine.search();
            ms = now_ms() - start;
        }
        const SearchResults& r = engine.results();
        const uint64_t nodes = search_nodes(&engine.main_thread());
        result.nodes += nodes;
        result.ms += ms;
        char best[8];
        // A promotion such as b7b8q needs five characters and the terminator, which fit the eight
        // bytes; snprintf would cut longer text rather than overrun.
        std::snprintf(best, sizeof best, "%s", move_text(r.best_move).text);
        std::printf("%2d bestmove %-5s score %6d nodes %10llu time %6lld fen %s\n", number, best,
                    r.last_score, (unsigned long long)nodes, (long long)ms, fen);
        std::fflush(stdout);
    }
    // Multiplying first keeps the precision of the whole-number division: 3,000 nodes in 2,000 ms
    // give 3,000,000 / 2,000 = 1,500, where dividing first would give 1,000. A run too quick for
    // the millisecond clock leaves ms at 0 and nps at its initial 0.
    if (result.ms > 0) result.nps = result.nodes * 1000 / uint64_t(result.ms);
    return result;
}
