// perft: counts the leaves of the legal move tree, with one line per root move.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/makemove.h"
#include "movegen/legal.h"
#include "movegen/perft.h"
#include "tools/tool_args.h"
#include "tools/tools.h"
#include "uci/uci.h"

constexpr int MAX_PERFT_DEPTH = 32;
// A run shorter than this gives no speed: its time is mostly the start and the clock's own
// granularity, so a figure from it would mean nothing (or divide by zero).
constexpr int64_t MIN_TIMED_MICROSECONDS = 10000;
constexpr int64_t MICROSECONDS_PER_SECOND = 1000000;
constexpr int64_t MICROSECONDS_PER_MS = 1000;
constexpr const char* PERFT_USAGE = "usage: corvinet-tools perft [--chess960] <depth> [FEN]\n";

// "--chess960" before the depth sets the position up by the Chess960 rules: castling fields in
// Shredder-FEN or X-FEN, castling written as the king taking its rook.
constexpr const char* CHESS960_FLAG = "--chess960";

namespace {

// The time on standard error, with the speed when the run was long enough to measure one.
void print_speed(uint64_t nodes, int64_t microseconds) {
    const long long ms = (long long)(microseconds / MICROSECONDS_PER_MS);
    if (microseconds < MIN_TIMED_MICROSECONDS) {
        std::fprintf(stderr, "time %lld ms (too short to measure the speed)\n", ms);
        return;
    }
    const double nps = double(nodes) * double(MICROSECONDS_PER_SECOND) / double(microseconds);
    std::fprintf(stderr, "time %lld ms, %.0f nodes per second\n", ms, nps);
}

}  // namespace

int tool_perft(int argc, char** argv) {
    bool chess960 = false;
    if (argc >= 1 && std::strcmp(argv[0], CHESS960_FLAG) == 0) {
        chess960 = true;
        argc--;
        argv++;
    }
    if (argc < 1) {
        std::fprintf(stderr, "perft: a depth is needed\n");
        std::fputs(PERFT_USAGE, stderr);
        return 2;
    }
    int64_t depth = 0;
    if (!positional_count("perft", "depth", argv[0], 0, MAX_PERFT_DEPTH, &depth)) return 2;
    static Position pos;
    const std::string fen = argc > 1 ? tools_join(argc - 1, argv + 1) : START_FEN;
    if (!read_fen_reported(&pos, fen.c_str(), chess960)) {
        std::fprintf(stderr, "perft: the FEN was refused\n");
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    uint64_t total = 1;
    if (depth > 0) {
        total = 0;
        MoveList root;
        gen_legal(&pos, &root, 1);
        for (int i = 0; i < root.count; i++) {
            const Move m = root.items[i].move;
            UndoRecord undo;
            make_move(&pos, &undo, m);
            const uint64_t count = perft(&pos, int(depth) - 1);
            unmake_move(&pos, &undo);
            std::printf("%s %llu\n", move_text(m).text, (unsigned long long)count);
            total += count;
        }
    }
    std::printf("total %llu\n", (unsigned long long)total);
    std::fflush(stdout);

    const auto elapsed = std::chrono::steady_clock::now() - start;
    const int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    print_speed(total, us);
    return 0;
}
