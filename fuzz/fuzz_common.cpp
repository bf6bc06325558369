/*
 * Gives the fuzz targets one process-wide engine session and the helpers that drive it. Set-up
 * runs once per process, and the reset performs it first, so a target may begin with either call.
 * The short search works through that same session and overwrites its position and results. A
 * failed check ends in abort, which libFuzzer reports as a crash.
 */
#include "fuzz/fuzz_common.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "board/fen.h"
#include "board/makemove.h"
#include "book/book.h"
#include "eval/pawns.h"
#include "movegen/legal.h"
#include "search/state.h"
#include "search/tt.h"
#include "uci/go.h"
#include "uci/uci.h"
#include "util/log.h"

// Order matters: fuzz_net_file.cpp picks entries 1, 3, 5 and 6 by index, and the book target
// counts on the start position coming first.
const char* const FUZZ_POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "4k3/1P6/8/8/8/8/6p1/4K3 b - - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "7k/8/6QK/8/8/8/8/8 b - - 0 1",
    "k7/8/1Q6/8/8/8/8/K7 b - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
};
const int FUZZ_POSITION_COUNT = int(sizeof FUZZ_POSITIONS / sizeof FUZZ_POSITIONS[0]);

namespace {

// The session's engine: the default options with small tables.
EngineOptions fuzz_options() {
    EngineOptions options = option_defaults();
    options.hash_mb = FUZZ_HASH_CAP_MB;
    options.pawn_hash_mb = 1;
    return options;
}

}  // namespace

// Constructed by the first call, which fuzz_engine_init makes once the tables are built; later
// calls return the same object.
UciSession& fuzz_session() {
    static UciSession session(fuzz_options());
    return session;
}

void fuzz_engine_init() {
    static const bool initialised = [] {
        // The console output is formatted and written, but to nowhere; libFuzzer reports on stderr.
        if (!std::freopen("/dev/null", "w", stdout)) std::abort();
        build_static_tables();
        fuzz_session();
        command_input = nullptr;
        return true;
    }();
    (void)initialised;
}

void fuzz_engine_reset() {
    fuzz_engine_init();
    UciSession& session = fuzz_session();
    session.engine.options() = option_defaults();
    book_close(&session.engine.book());
    session.engine.new_game();
    read_fen(&session.position, START_FEN);
    session.quit_requested = false;
    command_input = nullptr;
}

// Finds the first "name " and "value " in the text; if either is missing the result is 0 and the
// command runs. With the cap at 16, "name Hash value 64" is left out and "name Hash value 16"
// runs. Names are compared as prefixes, so longer names starting the same way are held to the same
// rule.
int fuzz_option_left_out(const char* text) {
    const char* name = std::strstr(text, "name ");
    const char* value = std::strstr(text, "value ");
    if (!name || !value) return 0;
    name += 5;
    value += 6;
    // The engine reads option names and check values in any case, after any blanks.
    while (*name == ' ' || *name == '\t') name++;
    while (*value == ' ' || *value == '\t') value++;
    if (strncasecmp(name, "Hash", 4) == 0 || strncasecmp(name, "Pawn Hash", 9) == 0)
        return std::strtoll(value, nullptr, 10) > FUZZ_HASH_CAP_MB;
    if (strncasecmp(name, "Threads", 7) == 0) return std::strtoll(value, nullptr, 10) > FUZZ_THREADS_CAP;
    return strncasecmp(name, "Log Files", 9) == 0 && strncasecmp(value, "true", 4) == 0;
}

std::string fuzz_text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

std::string fuzz_write_file(const char* kind, const uint8_t* data, size_t size) {
    const std::string path = std::string("/tmp/corvinet-fuzz-") + kind + "-" + std::to_string(getpid());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return "";
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    // fclose comes first in the test so that the file is closed even after a short write; it also
    // reports errors from flushing buffered bytes.
    if (std::fclose(file) != 0 || !written) return "";
    return path;
}

void fuzz_check_position(const Position* pos) {
    if (compute_key(pos) != pos->key) std::abort();
    if (compute_pawn_key(pos) != pos->pawn_key) std::abort();
    // Compares only whether a square is occupied, not which piece stands there.
    for (int sq = 0; sq < 64; sq++) {
        int piece_here = (pos->occupied >> sq) & 1;
        if (piece_here != (pos->board[sq] != 0)) std::abort();
    }
}

void fuzz_short_search(Position* pos, int depth) {
    GoParams params;
    std::memset(&params, 0, sizeof params);
    params.depth = depth;
    params.nodes = 20000;
    UciSession& session = fuzz_session();
    // search_and_report receives only the session, so the position has to be copied into it.
    session.position = *pos;
    prepare_search(session.engine, pos, &params, "");
    search_and_report(session);
    Move best = session.engine.results().best_move;
    MoveList legal;
    gen_legal(pos, &legal, 1);
    // No best move is accepted only in mate or stalemate, where the legal list is empty.
    if (best == 0) {
        if (legal.count != 0) std::abort();
        return;
    }
    int found = 0;
    for (int i = 0; i < legal.count; i++) found |= legal.items[i].move == best;
    if (!found) std::abort();
}
