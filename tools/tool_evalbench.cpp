// corvinet-tools evalbench [positions] [seed]: evaluations per second over positions taken
// from random playouts of a fixed seed, with the evaluation cache switched off (the pawn table
// stays on, as in a search). A benchmark, not a test; the checksum of the scores lets two
// builds be compared for identical evaluations.
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "movegen/legal.h"
#include "tools/tool_args.h"
#include "tools/tools.h"

namespace {

constexpr int64_t DEFAULT_POSITIONS = 4000;
constexpr int64_t MAX_POSITIONS = 1000000;
constexpr uint64_t DEFAULT_SEED = 20261215;

// The whole of text as an unsigned decimal number of 64 bits: true with *value set, else false.
bool whole_number(const char* text, uint64_t* value) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || text[0] == '-' || errno == ERANGE) return false;
    *value = n;
    return true;
}

uint64_t next_random(uint64_t* state) {
    uint64_t x = *state;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    *state = x;
    return x;
}

// Plays random legal games from the start position and keeps every position reached, until
// count positions are collected. A game ends at mate, stalemate or after 160 plies.
void collect_positions(std::vector<Position>* out, int count, uint64_t seed) {
    static Position pos;
    static MoveList list;
    uint64_t state = seed ? seed : 1;
    while (int(out->size()) < count) {
        if (!read_fen(&pos, START_FEN)) return;
        for (int ply = 0; ply < 160 && int(out->size()) < count; ply++) {
            gen_legal(&pos, &list, 1);
            if (list.count <= 0) break;
            const Move move = list.items[next_random(&state) % uint64_t(list.count)].move;
            UndoRecord undo;
            make_move(&pos, &undo, move);
            // The search keeps the ply small; playouts must not run past the key history.
            pos.ply = 0;
            if (pos.key_count >= KEY_HISTORY_SIZE - 2) {
                pos.key_history[0] = pos.key;
                pos.key_count = 0;
            }
            out->push_back(pos);
        }
    }
}

}  // namespace

int tool_evalbench(int argc, char** argv) {
    int64_t count = DEFAULT_POSITIONS;
    uint64_t seed = DEFAULT_SEED;
    if (argc > 2) {
        unexpected_argument("evalbench", argv[2]);
        return 2;
    }
    if (argc >= 1 && !positional_count("evalbench", "positions", argv[0], 1, MAX_POSITIONS, &count)) return 2;
    if (argc >= 2 && !whole_number(argv[1], &seed)) {
        std::fprintf(stderr, "evalbench: seed must be a whole number, not '%s'\n", argv[1]);
        return 2;
    }
    std::vector<Position> positions;
    positions.reserve(size_t(count));
    collect_positions(&positions, int(count), seed);

    // Repeat the set until at least a second has passed (and at least three passes).
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    int64_t evaluations = 0;
    int64_t checksum = 0;
    int passes = 0;
    double seconds = 0;
    do {
        for (const Position& p : positions) {
            const int score = evaluate(&p);  // no caches: the whole evaluation runs
            if (passes == 0) checksum += score;
        }
        evaluations += int64_t(positions.size());
        passes++;
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    } while (passes < 3 || seconds < 1.0);

    std::printf("positions %d, seed %" PRIu64 ", checksum %" PRId64 "\n", int(positions.size()),
                seed, checksum);
    std::printf("evaluations %" PRId64 " in %.3f s: %.0f evaluations per second\n", evaluations,
                seconds, seconds > 0 ? double(evaluations) / seconds : 0.0);
    return 0;
}
