// The engine at the limits that the protocol leaves open or that long games reach: very long
// games and move lists, searches at the deepest ply, oversized "searchmoves", absurd table
// sizes, unusable book files, huge lines, odd bytes in a line, and input that ends during a
// search. After each the engine must still answer "isready" and play a legal move.
// (Other limits are covered elsewhere: refused Hash and Pawn Hash sizes in hash_option_test,
// overlong lines and tokens in protocol_test, book files at the
// unit level in book_test, a 127-ply make/unmake line in makemove_test.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "engine_process.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "search/node.h"
#include "search/pool.h"
#include "search/state.h"
#include "search/stats.h"
#include "search/tt.h"
#include "uci/go.h"
#include "uci/uci.h"
#include "util/log.h"
#include "test_engine.h"

namespace {

constexpr int TIMEOUT_MS = 30000;
const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

int starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Plays the space-separated moves on pos (all must be legal).
void play_text(Position* pos, const std::string& moves) {
    size_t at = 0;
    while (at < moves.size()) {
        size_t end = moves.find(' ', at);
        if (end == std::string::npos) end = moves.size();
        if (end > at) {
            std::string token = moves.substr(at, end - at);
            MoveList list;
            gen_legal(pos, &list, 1);
            Move m = find_move(&list, token.c_str());
            ASSERT_NE(m, 0u) << token;
            UndoRecord undo;
            make_move(pos, &undo, m);
            if (pos->fifty == 0) {
                pos->key_count = 0;
                pos->key_history[0] = pos->key;
            }
        }
        at = end + 1;
    }
}

class Limits : public ::testing::Test {
protected:
    static void SetUpTestSuite() { init_tables(); init_search_tables(); }

    EngineProcess engine;

    void SetUp() override {
        ASSERT_TRUE(engine_start(&engine, CORVINET_ENGINE_PATH));
        expect_ready("start-up");
    }
    void TearDown() override { engine_stop(&engine); }

    void send(const std::string& line) { ASSERT_TRUE(engine_send(&engine, line)) << line.substr(0, 80); }

    void expect_ready(const std::string& after) {
        send("isready");
        EXPECT_TRUE(engine_read_until(&engine, "readyok", TIMEOUT_MS)) << "no readyok after " << after.substr(0, 80);
    }

    // "go <go_text>" on the position set by position_line (the engine must already stand on
    // it); the bestmove must be one of the legal moves of that position (or of `allowed`).
    void expect_legal_move(const std::string& position_line, const std::string& go_text, const char* fen,
                           const std::string& moves, const std::vector<std::string>& allowed = {}) {
        send(position_line);
        send("go " + go_text);
        std::vector<std::string> seen;
        ASSERT_TRUE(engine_read_until(&engine, "bestmove ", TIMEOUT_MS, &seen, 1))
            << "no bestmove after " << position_line.substr(0, 80) << " / go " << go_text.substr(0, 80);
        std::string line = seen.back();
        std::string text = line.substr(9, line.find(' ', 9) - 9);
        static Position pos;
        ASSERT_TRUE(read_fen(&pos, fen));
        play_text(&pos, moves);
        MoveList list;
        gen_legal(&pos, &list, 1);
        EXPECT_NE(find_move(&list, text.c_str()), 0u) << "illegal bestmove " << text;
        if (!allowed.empty()) {
            int listed = 0;
            for (const std::string& a : allowed) listed |= a == text;
            EXPECT_TRUE(listed) << text << " is not among the search moves";
        }
        expect_ready("go " + go_text);
    }

    void expect_start_move(const std::string& after) {
        SCOPED_TRACE(after.substr(0, 80));
        expect_legal_move("position startpos", "depth 3", START, "");
    }

    std::string workdir_file(const char* name) { return engine.workdir + "/" + name; }
};

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; i++) out += s;
    return out;
}

TEST_F(Limits, FourHundredReversibleHalfMovesAndLongerMoveLists) {
    // 400 knight moves without a capture or pawn move: the fifty-move count passes 100 and the
    // key history outgrows its table; the engine still plays (every move is a draw by rule).
    const std::string shuffle = "g1f3 g8f6 f3g1 f6g8 ";
    std::string moves = repeat(shuffle, 100);
    expect_legal_move("position startpos moves " + moves, "depth 4", START, moves);
    // The same after an irreversible move, then 396 more reversible ones by other pieces.
    std::string more = "e2e4 e7e5 " + repeat("b1c3 b8c6 c3b1 c6b8 ", 99);
    expect_legal_move("position startpos moves " + more, "wtime 2000 btime 2000", START, more);
    // The same game as a FEN with the fifty-move counter at 99 and 100.
    for (const char* fen : {"4k3/8/8/8/8/8/8/R3K3 w - - 99 80", "4k3/8/8/8/8/8/8/R3K3 w - - 100 80"}) {
        std::string rook = repeat("a1a2 e8d8 a2a1 d8e8 ", 100);
        expect_legal_move(std::string("position fen ") + fen + " moves " + rook, "depth 5", fen, rook);
    }
}

TEST_F(Limits, MoveListsLongerThanTheLineAreCutAndTheEngineGoesOn) {
    // 70000 characters of moves: the line is cut at 65535 characters, in the middle of a
    // token that is then reported as illegal; the moves before it are played.
    std::string moves = repeat("g1f3 g8f6 f3g1 f6g8 ", 3500);
    send("position startpos moves " + moves);
    ASSERT_TRUE(engine_read_until(&engine, "info string Illegal move: ", TIMEOUT_MS, nullptr, 1));
    expect_ready("70000-character move list");
    expect_start_move("70000-character move list");
    // A 70000-character line of any other kind.
    send(std::string(70000, 'g'));
    ASSERT_TRUE(engine_read_until(&engine, "info string Unknown UCI command.", TIMEOUT_MS));
    // "go" with a huge argument that holds no parameter: a search without limits, stopped.
    send("go " + std::string(70000, '9'));
    usleep(200000);
    send("stop");
    EXPECT_TRUE(engine_read_until(&engine, "bestmove ", TIMEOUT_MS, nullptr, 1));
    expect_start_move("70000-character go line");
}

TEST_F(Limits, SearchMovesWithMoreThan255Moves) {
    // 300 copies of one move and then every legal move: the list keeps what fits in its array.
    std::string list = repeat("g1f3 ", 300) + "e2e4 d2d4 c2c4";
    expect_legal_move("position startpos", "depth 3 searchmoves " + list, START, "", {"g1f3"});
    // 255 copies of d2d4 fill the array; e2e4 after them is dropped.
    std::string full = repeat("d2d4 ", 255) + "e2e4";
    expect_legal_move("position startpos", "depth 3 searchmoves " + full, START, "", {"d2d4"});
    // 1000 tokens of one illegal move leave all moves allowed.
    expect_legal_move("position startpos", "depth 2 searchmoves " + repeat("e2e5 ", 1000), START, "");
}

#ifdef CORVINET_SANITIZED
// Touching 4 GB under AddressSanitizer takes many seconds; the sanitized run takes a large
// table of 512 MB, the plain run the announced maximum.
constexpr const char* LARGEST_TABLE_MB = "512";
#else
constexpr const char* LARGEST_TABLE_MB = "4096";
#endif

TEST_F(Limits, ExtremeTableSizes) {
    // Each size is followed by a search on whatever table is then in use and, for the sizes
    // that leave a small table, by "ucinewgame", which clears it. A 4096 MB table is taken
    // (the machine has the memory) and replaced by a small one right after its search.
    struct Case {
        const char* option;
        const char* value;
        int clear;
    };
    const Case cases[] = {
        {"Hash", LARGEST_TABLE_MB, 0},      {"Hash", "16", 1},       {"Hash", "1000000", 1},
        {"Hash", "0", 1},         {"Hash", "-5", 1},       {"Pawn Hash", LARGEST_TABLE_MB, 0},
        {"Pawn Hash", "1", 1},    {"Pawn Hash", "1000000", 1}, {"Pawn Hash", "0", 1},
        {"Pawn Hash", "-5", 1},
    };
    for (const Case& c : cases) {
        std::string line = std::string("setoption name ") + c.option + " value " + c.value;
        send(line);
        expect_ready(line);
        expect_start_move(line);
        if (!c.clear) continue;
        send("ucinewgame");
        expect_ready(line + " / ucinewgame");
    }
}

TEST_F(Limits, UnusableBookFiles) {
    // A directory, an empty file, a 17-byte file (one entry for the start position and a
    // stray byte), a missing file: each leaves the engine searching or playing a legal move.
    ASSERT_EQ(mkdir(workdir_file("adir").c_str(), 0755), 0);
    std::ofstream(workdir_file("empty.bin"), std::ios::binary).close();
    {
        // Key of the start position, e2e4, weight 1, learn 0, and one more byte.
        const unsigned char entry[17] = {0x46, 0x3B, 0x96, 0x18, 0x16, 0x91, 0xFC, 0x9C, 0x03,
                                         0x1C, 0x00, 0x01, 0, 0, 0, 0, 0x55};
        std::ofstream f(workdir_file("short.bin"), std::ios::binary);
        f.write(reinterpret_cast<const char*>(entry), sizeof entry);
    }
    send("setoption name OwnBook value true");
    for (const char* name : {"adir", "empty.bin", "short.bin", "missing.bin", "adir/", ""}) {
        std::string line = std::string("setoption name Book File value ") + name;
        send(line);
        expect_ready(line);
        expect_start_move(line);
    }
}

TEST_F(Limits, NulBytesAndLoneCarriageReturns) {
    using namespace std::string_literals;
    // A NUL byte ends the command text; the rest of that line plays no part.
    send("isready\0garbage"s);
    EXPECT_TRUE(engine_read_until(&engine, "readyok", TIMEOUT_MS));
    send("isr\0eady"s);
    EXPECT_TRUE(engine_read_until(&engine, "info string Unknown UCI command.", TIMEOUT_MS));
    send("\0"s);
    EXPECT_TRUE(engine_read_until(&engine, "info string Unknown UCI command.", TIMEOUT_MS));
    // Only e2e4 is played: the NUL ends the move list.
    send("position startpos moves e2e4\0 e7e5"s);
    expect_ready("NUL in the move list");
    expect_legal_move("position startpos moves e2e4\0 e7e5"s, "depth 3", START, "e2e4");
    send("go depth 2\0 infinite"s);  // no "infinite" after the NUL: the search ends by itself
    EXPECT_TRUE(engine_read_until(&engine, "bestmove ", TIMEOUT_MS, nullptr, 1));
    expect_ready("NUL in go");

    // A lone carriage return is part of the line; only a trailing one belongs to the line end.
    send("\r");
    EXPECT_TRUE(engine_read_until(&engine, "info string Unknown UCI command.", TIMEOUT_MS));
    send("isready\rgarbage");
    EXPECT_TRUE(engine_read_until(&engine, "readyok", TIMEOUT_MS));
    send("isready\r\r");
    EXPECT_TRUE(engine_read_until(&engine, "readyok", TIMEOUT_MS));
    // Carriage returns separate moves like blanks.
    expect_legal_move("position startpos moves e2e4\re7e5\r", "depth 3", START, "e2e4 e7e5");
    send("go depth 2\r");
    EXPECT_TRUE(engine_read_until(&engine, "bestmove ", TIMEOUT_MS, nullptr, 1));
    // Every byte value once in one line.
    std::string all;
    for (int c = 1; c < 256; c++)
        if (c != '\n') all += char(c);
    send(all);
    send("position " + all);
    send("setoption name " + all + " value " + all);
    expect_ready("every byte");
    expect_start_move("every byte");
}

TEST_F(Limits, EndOfInputDuringASearchEndsTheEngineCleanly) {
    // A search that would wait for "stop" stops, one with a limit runs to it (one soon reached
    // here); each answers before the engine ends.
    for (const char* go : {"go infinite", "go depth 7", "go ponder wtime 100000 btime 100000"}) {
        EngineProcess e;
        ASSERT_TRUE(engine_start(&e, CORVINET_ENGINE_PATH));
        ASSERT_TRUE(engine_send(&e, "position startpos moves e2e4"));
        ASSERT_TRUE(engine_send(&e, go));
        usleep(100000);
        engine_close_input(&e);
        EXPECT_EQ(engine_wait(&e, TIMEOUT_MS), 0) << go;
        std::string line;
        int bestmove = 0;
        while (engine_read_line(&e, &line, 1000)) bestmove |= starts_with(line, "bestmove");
        EXPECT_TRUE(bestmove) << "the search answers before the engine ends: " << go;
        EXPECT_NE(engine_read_file(&e, "logfile.txt").find("quit"), std::string::npos) << go;
        engine_stop(&e);
    }
    // And a partial line right after "go": the search still stops and the engine ends at the
    // end of input.
    EngineProcess e;
    ASSERT_TRUE(engine_start(&e, CORVINET_ENGINE_PATH));
    ASSERT_TRUE(engine_send(&e, "go infinite"));
    std::string partial = "sto";
    ASSERT_EQ(write(e.to_engine, partial.data(), partial.size()), ssize_t(partial.size()));
    engine_close_input(&e);
    EXPECT_TRUE(engine_read_until(&e, "bestmove ", TIMEOUT_MS, nullptr, 1));
    EXPECT_EQ(engine_wait(&e, TIMEOUT_MS), 0);
    engine_stop(&e);
}

// The search routines called directly at the deepest plies: every routine returns a score
// inside the score range and leaves the position as it found it, with checks, captures and
// promotions available (so that every routine recurses as far as it can).
class DeepestPly : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        build_static_tables();
        pawn_table_alloc(&test_engine().main_thread().eval_tables.pawns, 1);
        eval_cache_alloc(&test_engine().main_thread().eval_tables.cache);
        tt_allocate(&test_engine().table(), 16);
        log_set_console(0);
    }
    static void TearDownTestSuite() { log_set_console(1); }

    void prepare(Position* pos, int ply) {
        GoParams p{};
        p.depth = 5;
        prepare_search(test_engine(), pos, &p, "");
        test_engine().main_thread().poll_interval = INT64_MAX;
        for (int i = 0; i < MAX_PLY; i++) test_engine().main_thread().ordering.static_eval[i] = -SCORE_INF;
        pos->ply = int16_t(ply);
        test_engine().main_thread().pos.ply = int16_t(ply);
    }
};

TEST_F(DeepestPly, EveryRoutineStopsAtThePlyLimit) {
    const char* fens[] = {
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "4k3/8/8/8/8/8/8/4K2R b K - 0 1",
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
        "7k/8/6QK/8/8/8/8/8 b - - 0 1",
    };
    for (const char* fen : fens) {
        Position pos;
        ASSERT_TRUE(read_fen(&pos, fen));
        for (int ply = MAX_PLY - 8; ply < MAX_PLY; ply++) {
            SCOPED_TRACE(std::string(fen) + " ply " + std::to_string(ply));
            int check = in_check(&pos);
            for (int depth : {1, 4, 10}) {
                prepare(&pos, ply);
                Position before = pos;
                PvLine line{};
                int v = search_pv(&test_engine().main_thread(), -SCORE_INF, SCORE_INF, depth, check, &line);
                EXPECT_GT(v, -SCORE_INF - 1);
                EXPECT_LT(v, SCORE_INF + 1);
                EXPECT_GE(line.length, 0);
                EXPECT_LE(line.length, MAX_PLY + 1);
                v = search_zw(&test_engine().main_thread(), 1, depth, check, &line, 0);
                EXPECT_GT(v, -SCORE_INF - 1);
                EXPECT_LT(v, SCORE_INF + 1);
                v = check ? qsearch_check(&test_engine().main_thread(), -SCORE_INF, SCORE_INF, 0, &line, 1)
                          : qsearch(&test_engine().main_thread(), -SCORE_INF, SCORE_INF, 0, &line, 1);
                EXPECT_GT(v, -SCORE_INF - 1);
                EXPECT_LT(v, SCORE_INF + 1);
                // Everything up to the live part of the key history is as before.
                size_t live = offsetof(Position, key_history) + sizeof(uint64_t) * size_t(pos.key_count + 1);
                EXPECT_EQ(std::memcmp(&before, &test_engine().main_thread().pos, live), 0) << "the position changed";
            }
        }
    }
}

}  // namespace
