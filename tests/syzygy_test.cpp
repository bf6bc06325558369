// Syzygy tablebases: the verdicts the tables give, the search's use of them at the root and in
// the tree, self-play conversion of won endings, the options through the protocol, and every
// kind of unusable path or table file. The expected verdicts and distances were read from
// Debian's `fathom` command over the same tables (tests/data/syzygy, copied from the full set).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "board/fen.h"
#include "engine_process.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "search/pool.h"
#include "search/root.h"
#include "search/state.h"
#include "search/tables.h"
#include "search/thread.h"
#include "search/tt.h"
#include "search_run_support.h"
#include "tb/syzygy.h"
#include "tool_run_support.h"
#include "uci/go.h"
#include "uci/uci.h"
#include "util/log.h"

namespace {

constexpr int TIMEOUT_MS = 20000;
const std::string TABLES = std::string(CORVINET_TEST_DATA_DIR) + "/syzygy";
const std::string TABLES_FOUND = "info string Syzygy tablebases: 7 WDL and 7 DTZ tables, largest 4 pieces";
constexpr const char* KRVK_WIN = "8/8/8/8/8/2k5/8/R3K3 w - - 0 1";  // a1a4 is the only move to dtz 21

struct VerdictCase {
    const char* fen;
    int verdict;  // the tables' verdict with the fifty-move count of the FEN
    int dtz;
    int rule50;   // the Syzygy50MoveRule setting of the search
    int shown;    // the verdict the search reports: win, draw or loss
};

const VerdictCase VERDICTS[] = {
    {KRVK_WIN, TB_VERDICT_WIN, 21, 1, TB_VERDICT_WIN},
    {"8/8/3k4/8/8/3K4/8/3R4 b - - 0 1", TB_VERDICT_LOSS, 24, 1, TB_VERDICT_LOSS},
    {"8/8/8/8/8/2k5/8/R3K3 w - - 90 1", TB_VERDICT_CURSED_WIN, 21, 1, TB_VERDICT_DRAW},
    {"8/8/8/8/8/2k5/8/R3K3 w - - 90 1", TB_VERDICT_CURSED_WIN, 21, 0, TB_VERDICT_WIN},
    {"8/8/8/3k4/8/8/8/R3K3 w - - 70 1", TB_VERDICT_WIN, 27, 1, TB_VERDICT_WIN},
    {"8/8/8/4k3/8/8/8/3QK3 w - - 0 1", TB_VERDICT_WIN, 13, 1, TB_VERDICT_WIN},
    {"8/8/8/4k3/8/8/8/3QK3 b - - 0 1", TB_VERDICT_LOSS, 16, 1, TB_VERDICT_LOSS},
    {"8/8/8/4k3/8/8/8/3QK3 b - - 95 1", TB_VERDICT_BLESSED_LOSS, 16, 1, TB_VERDICT_DRAW},
    {"8/8/8/8/8/4k3/4P3/4K3 w - - 0 1", TB_VERDICT_DRAW, 0, 1, TB_VERDICT_DRAW},
    {"8/8/8/8/8/1k6/4P3/4K3 w - - 0 1", TB_VERDICT_WIN, 11, 1, TB_VERDICT_WIN},
    {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", TB_VERDICT_LOSS, 4, 1, TB_VERDICT_LOSS},
    {"q3k3/8/8/8/8/8/8/4K2Q w - - 0 1", TB_VERDICT_WIN, 1, 1, TB_VERDICT_WIN},
    {"3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", TB_VERDICT_DRAW, 0, 1, TB_VERDICT_DRAW},
    {"3rk3/8/8/8/8/8/8/3RK3 w - - 0 1", TB_VERDICT_DRAW, 0, 1, TB_VERDICT_DRAW},
    {"4k3/8/8/8/8/8/r7/R3K3 b - - 0 1", TB_VERDICT_WIN, 1, 1, TB_VERDICT_WIN},
    {"8/8/8/4k3/8/8/8/2B1K3 w - - 0 1", TB_VERDICT_DRAW, 0, 1, TB_VERDICT_DRAW},
    {"8/8/8/4k3/8/8/8/2N1K3 b - - 0 1", TB_VERDICT_DRAW, 0, 1, TB_VERDICT_DRAW},
};

// Win, draw or loss as a search score shows it: a mate or a tablebase win beyond the largest
// evaluation, 0 for a draw.
int shown_verdict(int score) {
    if (score >= SCORE_TB_WIN - MAX_PLY) return TB_VERDICT_WIN;
    if (score <= -(SCORE_TB_WIN - MAX_PLY)) return TB_VERDICT_LOSS;
    return score == 0 ? TB_VERDICT_DRAW : TB_VERDICT_NONE;
}

// The searches in this process, with the test tables loaded and the fifty-move rule setting of
// the case; the tables are released afterwards so no other test sees them.
class TablebaseSearch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        build_static_tables();
        pawn_table_alloc(&test_engine().main_thread().eval_tables.pawns, 32);
        eval_cache_alloc(&test_engine().main_thread().eval_tables.cache);
    }
    void SetUp() override {
        saved_options_ = test_engine().options();
        test_engine().options() = option_defaults();
        tt_allocate(&test_engine().table(), 16);
        std::vector<std::string> notes = tb_load(TABLES);
        ASSERT_EQ(notes.size(), 1u);
        ASSERT_EQ("info string " + notes[0], TABLES_FOUND);
    }
    void TearDown() override {
        tb_unload();
        test_engine().options() = saved_options_;
        log_set_console(1);
    }
    void set(const char* fen) { ASSERT_TRUE(read_fen(&pos_, fen)) << fen; }
    // A depth-limited search as "go" runs it, without console output or input polling.
    void search(const char* go_text) { run_quiet_search(&pos_, go_text); }
    // The score a progress line shows for the search just done.
    int shown_score() const {
        int score = test_engine().control().results.last_score;
        return reports_table_score(&test_engine().control(), score) ? test_engine().control().results.root_table_score : score;
    }
    EngineOptions saved_options_;
    Position pos_{};
};

TEST_F(TablebaseSearch, TheTablesGiveTheVerdictAndDistanceOfEachCase) {
    for (const VerdictCase& c : VERDICTS) {
        set(c.fen);
        TbRootProbe probe;
        TbRootWork work;
        ASSERT_TRUE(tb_root_moves(&pos_, &probe, &work, true)) << c.fen;
        EXPECT_EQ(probe.verdict, c.verdict) << c.fen;
        EXPECT_EQ(probe.dtz, c.dtz) << c.fen;
        EXPECT_TRUE(probe.has_dtz) << c.fen;
        MoveList legal;
        gen_legal(&pos_, &legal, 1);
        EXPECT_EQ(probe.count, legal.count) << c.fen;
    }
}

TEST_F(TablebaseSearch, TheRootVerdictAgreesWithTheTablesAndTheMoveKeepsIt) {
    for (const VerdictCase& c : VERDICTS) {
        test_engine().options().syzygy_rule50 = c.rule50;
        set(c.fen);
        TbRootProbe probe;
        TbRootWork work;
        ASSERT_TRUE(tb_root_moves(&pos_, &probe, &work, c.rule50)) << c.fen;
        search("depth 6");
        EXPECT_TRUE(test_engine().control().results.root_in_tables) << c.fen;
        EXPECT_GT(test_engine().main_thread().tb_hits, 0u) << c.fen;
        EXPECT_EQ(shown_verdict(shown_score()), c.shown) << c.fen << " score " << shown_score();
        const TbMoveResult* played = tb_find_result(&probe, test_engine().control().results.best_move);
        ASSERT_NE(played, nullptr) << c.fen;
        EXPECT_EQ(tb_apply_rule50(played->verdict, c.rule50), tb_apply_rule50(c.verdict, c.rule50))
            << c.fen << " " << move_text(test_engine().control().results.best_move).text;
        if (c.verdict != TB_VERDICT_DRAW) {
            EXPECT_EQ(played->dtz, c.dtz) << c.fen;
        }
    }
}

TEST_F(TablebaseSearch, PositionsReachedByACaptureAreProbedInTheTree) {
    // Five pieces at the root, beyond the loaded tables; the king's capture of the knight
    // reaches a rook ending with the fifty-move count at zero.
    set("r3k3/8/8/8/8/8/3n4/4K2R w - - 0 1");
    search("depth 6");
    EXPECT_FALSE(test_engine().control().results.root_in_tables);
    EXPECT_GT(test_engine().main_thread().tb_hits, 0u);

    set("4k3/8/8/8/8/8/r7/R3K3 w - - 0 1");
    search("depth 4");
    EXPECT_EQ(move_text(test_engine().control().results.best_move).text, std::string("a1a2"));
    EXPECT_EQ(shown_verdict(shown_score()), TB_VERDICT_WIN);
    Position child = pos_;
    play_move_list(&child, "a1a2");
    EXPECT_EQ(tb_wdl(&child), TB_VERDICT_LOSS);
    const int pieces = tb_probe_pieces(TB_MAX_PIECES);
    EXPECT_EQ(pieces, 4);  // the largest test tables
    EXPECT_TRUE(tb_node_probe_allowed(&child, 1, pieces, 1));
    EXPECT_FALSE(tb_node_probe_allowed(&child, 1, pieces, 2));  // SyzygyProbeDepth 2
    EXPECT_EQ(tb_probe_pieces(2), 2);                            // SyzygyProbeLimit 2
    EXPECT_FALSE(tb_node_probe_allowed(&child, 5, tb_probe_pieces(2), 1));
    EXPECT_EQ(tb_probe_pieces(-3), 0);
    EXPECT_EQ(tb_probe_pieces(99), 4);
}

// Plays the position out with the engine on both sides until no legal move is left.
// Returns the number of plies, or -1 when the game did not end in the winner's mate
// before the fifty-move count ran out.
int play_out(Position* pos, const std::function<Move()>& think) {
    int winner = pos->side;
    for (int ply = 0; ply < 200; ply++) {
        MoveList legal;
        gen_legal(pos, &legal, 1);
        if (legal.count == 0) {
            int mated = is_attacked(pos, pos->occupied, pos->king_sq[pos->side], pos->side ^ 1);
            return mated && pos->side != winner ? ply : -1;
        }
        if (pos->fifty >= 100) return -1;
        Move m = think();
        if (m == 0) return -1;
        play_move_list(pos, move_text(m).text);
    }
    return -1;
}

TEST_F(TablebaseSearch, WonRookAndQueenEndingsArePlayedOutToMate) {
    for (const char* fen : {KRVK_WIN, "8/8/8/4k3/8/8/8/3QK3 w - - 0 1", "8/8/8/8/8/2k5/8/R3K3 w - - 60 1"}) {
        set(fen);
        int plies = play_out(&pos_, [this]() {
            search("depth 5");
            return test_engine().control().results.best_move;
        });
        EXPECT_GT(plies, 0) << fen;
        EXPECT_LT(pos_.fifty, 100) << fen;
    }
}

TEST(TablebaseTool, PrintsTheVerdictAndTheDistanceOfEveryMove) {
    const ToolRun run = run_tools("tb '" + TABLES + "' '" + KRVK_WIN + "'");
    ASSERT_EQ(run.exit_code, 0);
    ASSERT_EQ(run.lines.size(), 16u);  // verdict, dtz, 14 moves
    EXPECT_EQ(run.lines[0], "verdict win");
    EXPECT_EQ(run.lines[1], "dtz 21");
    int wins = 0;
    for (size_t i = 2; i < run.lines.size(); i++) wins += run.lines[i].find(" win ") != std::string::npos;
    EXPECT_EQ(wins, 14);
    EXPECT_NE(run.output.find("move a1a4 win 21\n"), std::string::npos);
    EXPECT_NE(run.output.find("move e1e2 win 27\n"), std::string::npos);

    const ToolRun cursed = run_tools("tb '" + TABLES + "' 8/8/8/8/8/2k5/8/R3K3 w - - 90 1");
    ASSERT_FALSE(cursed.lines.empty());
    EXPECT_EQ(cursed.lines[0], "verdict cursed-win");

    struct Refused {
        std::string arguments;
        int exit_code;
    };
    for (const Refused& r : std::vector<Refused>{
             {"tb '" + TABLES + "' startpos", 1},                              // not a FEN
             {"tb '" + TABLES + "' 7k/8/6K1/8/8/8/8/Q7 w - - 0 1", 1},         // Black's king in check
             {"tb '" + TABLES + "' " + START_FEN, 1},                          // too many pieces
             {"tb /nonexistent/corvinet " + std::string(KRVK_WIN), 1},         // no tables
             {"tb", 2},
         }) {
        EXPECT_EQ(run_tools(r.arguments).exit_code, r.exit_code) << r.arguments;
    }
}

TEST(TablebaseTool, WithoutAPathTheBenchSignatureIsUnchanged) {
    const ToolRun run = run_tools("bench 3");
    ASSERT_EQ(run.exit_code, 0);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back().rfind("bench 43353 nodes ", 0), 0u) << run.lines.back();
}

// A scratch folder for table files made up by a test, removed with everything in it.
struct ScratchFolder {
    std::string path;
    ScratchFolder() {
        char name[] = "/tmp/corvinet_tb_test_XXXXXX";
        path = mkdtemp(name) ? name : "";
    }
    ~ScratchFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    // Copies a test table, keeping only its first keep bytes when keep >= 0, or replacing its
    // contents by as many pseudo-random bytes when scramble is set.
    void copy(const std::string& name, long keep = -1, bool scramble = false) const {
        std::ifstream in(TABLES + "/" + name, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (keep >= 0) bytes.resize(size_t(keep));
        uint32_t state = 12345;
        if (scramble)
            for (char& b : bytes) b = char((state = state * 1103515245u + 12345u) >> 24);
        std::ofstream(path + "/" + name, std::ios::binary) << bytes;
    }
};

class TablebaseProtocol : public ::testing::Test {
protected:
    EngineProcess engine;
    void SetUp() override {
        ASSERT_TRUE(engine_start(&engine, CORVINET_ENGINE_PATH));
        ASSERT_TRUE(engine_read_until(&engine, "Use Universal Chess Interface(UCI) commands", TIMEOUT_MS));
    }
    // A "quit" first, so that the engine removes its links to the tables as it ends.
    void TearDown() override { quit_and_stop(&engine); }
    static void quit_and_stop(EngineProcess* e) {
        engine_send(e, "quit");
        engine_wait(e, TIMEOUT_MS);
        engine_stop(e);
    }
    // Sends command and "isready"; the lines before "readyok".
    std::vector<std::string> reply(const std::string& command) {
        std::vector<std::string> seen;
        EXPECT_TRUE(engine_send(&engine, command));
        EXPECT_TRUE(engine_send(&engine, "isready"));
        EXPECT_TRUE(engine_read_until(&engine, "readyok", TIMEOUT_MS, &seen)) << command;
        if (!seen.empty()) seen.pop_back();
        return seen;
    }
    // Searches the position; the lines up to "bestmove", which comes last.
    std::vector<std::string> go(const std::string& position, const std::string& go_text) {
        std::vector<std::string> seen;
        EXPECT_TRUE(engine_send(&engine, position));
        EXPECT_TRUE(engine_send(&engine, go_text));
        EXPECT_TRUE(engine_read_until(&engine, "bestmove ", TIMEOUT_MS, &seen, 1)) << position;
        EXPECT_TRUE(engine_read_until(&engine, "", TIMEOUT_MS));  // the blank line after it
        return seen;
    }
};

TEST_F(TablebaseProtocol, ARankedRootReportsTheTablesScoreAndTbhits) {
    EXPECT_EQ(reply("setoption name SyzygyPath value " + TABLES), std::vector<std::string>{TABLES_FOUND});
    std::vector<std::string> lines = go(std::string("position fen ") + KRVK_WIN, "go depth 6");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back().rfind("bestmove a1a4 ", 0), 0u) << lines.back();
    const std::string& last_info = lines[lines.size() - 2];
    EXPECT_NE(last_info.find(" score cp " + std::to_string(SCORE_TB_WIN - 21) + " "), std::string::npos)
        << last_info;
    EXPECT_NE(last_info.find(" tbhits "), std::string::npos) << last_info;

    // The options as a GUI sends them: the fifty-move rule turns the win into a draw unless it is
    // switched off; a probe limit of 0 leaves the tables unused, one above the
    // largest tables counts as 7.
    struct OptionCase {
        const char* option;
        const char* fen;
        std::string score;
        bool probed;
    };
    const std::string win = " score cp " + std::to_string(SCORE_TB_WIN - 21) + " ";
    for (const OptionCase& c : std::vector<OptionCase>{
             {"Syzygy50MoveRule value true", "8/8/8/8/8/2k5/8/R3K3 w - - 90 1", " score cp 0 ", true},
             {"Syzygy50MoveRule value false", "8/8/8/8/8/2k5/8/R3K3 w - - 90 1", win, true},
             {"SyzygyProbeLimit value 0", KRVK_WIN, "", false},
             {"SyzygyProbeLimit value 99", KRVK_WIN, win, true},
             {"SyzygyProbeDepth value 100", KRVK_WIN, win, true},
             {"SyzygyProbeDepth value -5", KRVK_WIN, win, true},
         }) {
        EXPECT_EQ(reply(std::string("setoption name ") + c.option), std::vector<std::string>{}) << c.option;
        lines = go(std::string("position fen ") + c.fen, "go depth 6");
        ASSERT_GE(lines.size(), 2u) << c.option;
        const std::string& info = lines[lines.size() - 2];
        EXPECT_EQ(info.find(" tbhits 0 ") == std::string::npos, c.probed) << c.option << ": " << info;
        if (!c.score.empty()) {
            EXPECT_NE(info.find(c.score), std::string::npos) << c.option << ": " << info;
        }
        if (c.probed) {
            EXPECT_EQ(lines.back().rfind("bestmove a1a4 ", 0), 0u) << c.option << ": " << lines.back();
        }
    }
}

TEST_F(TablebaseProtocol, WithoutAPathTheSearchIsTodaysAndEmptyTurnsProbingOff) {
    // The same search in fresh engines: without tablebases; with them (a tree of so many pieces
    // never reaches the tables); with the path set and emptied again.
    const std::string position = "position startpos moves e2e4 e7e5 g1f3";
    auto last_info_and_move = [&](EngineProcess* e) {
        std::vector<std::string> seen;
        EXPECT_TRUE(engine_send(e, position));
        EXPECT_TRUE(engine_send(e, "go depth 8"));
        EXPECT_TRUE(engine_read_until(e, "bestmove ", TIMEOUT_MS, &seen, 1));
        return seen.size() >= 2 ? std::vector<std::string>(seen.end() - 2, seen.end()) : seen;
    };
    auto field = [](const std::string& line, const std::string& name) {
        size_t at = line.find(" " + name + " ");
        if (at == std::string::npos) return std::string("none");
        at += name.size() + 2;
        return line.substr(at, line.find(' ', at) - at);
    };
    const std::vector<std::string> today = last_info_and_move(&engine);
    ASSERT_EQ(today.size(), 2u);
    EXPECT_EQ(field(today[0], "tbhits"), "none");

    for (const char* path : {TABLES.c_str(), "<empty>", ""}) {
        EngineProcess other;
        ASSERT_TRUE(engine_start(&other, CORVINET_ENGINE_PATH));
        ASSERT_TRUE(engine_send(&other, "setoption name SyzygyPath value " + TABLES));
        if (path != TABLES.c_str()) {
            ASSERT_TRUE(engine_send(&other, std::string("setoption name SyzygyPath value ") + path));
            ASSERT_TRUE(engine_read_until(&other, "info string Syzygy tablebases off", TIMEOUT_MS));
        }
        const std::vector<std::string> now = last_info_and_move(&other);
        ASSERT_EQ(now.size(), 2u) << path;
        EXPECT_EQ(field(now[0], "nodes"), field(today[0], "nodes")) << path;
        EXPECT_EQ(field(now[0], "pv"), field(today[0], "pv")) << path;
        EXPECT_EQ(field(now[0], "tbhits"), path == TABLES.c_str() ? "0" : "none") << path;
        EXPECT_EQ(now[1], today[1]) << path;
        quit_and_stop(&other);
    }
}

struct BadPathCase {
    const char* what;
    std::function<std::string(const ScratchFolder&)> path;  // the SyzygyPath value
    std::function<std::vector<std::string>(const std::string&)> expected;
};

TEST_F(TablebaseProtocol, UnusablePathsAndTablesAreReportedAndTheEngineKeepsPlaying) {
    const std::string none = "info string Syzygy tablebases: 0 WDL and 0 DTZ tables, largest 0 pieces";
    const std::vector<BadPathCase> cases = {
        {"a folder that does not exist", [](const ScratchFolder& s) { return s.path + "/missing"; },
         [&](const std::string& p) {
             return std::vector<std::string>{"info string Syzygy folder " + p + " does not exist", none};
         }},
        {"a file instead of a folder", [](const ScratchFolder&) { return TABLES + "/KRvK.rtbw"; },
         [&](const std::string& p) {
             return std::vector<std::string>{"info string Syzygy path " + p + " is a file, not a folder", none};
         }},
        {"an empty folder", [](const ScratchFolder& s) { return s.path; },
         [&](const std::string& p) {
             return std::vector<std::string>{"info string Syzygy folder " + p + " holds no tables", none};
         }},
        {"a truncated table",
         [](const ScratchFolder& s) {
             s.copy("KRvK.rtbw", 100);
             s.copy("KRvK.rtbz");
             return s.path;
         },
         [](const std::string& p) {
             return std::vector<std::string>{
                 "info string Syzygy table " + p + "/KRvK.rtbw skipped: truncated or not a table (100 bytes)",
                 "info string Syzygy tablebases: 0 WDL and 1 DTZ tables, largest 0 pieces"};
         }},
        {"a table of random bytes",
         [](const ScratchFolder& s) {
             s.copy("KRvK.rtbw");
             s.copy("KRvK.rtbz");
             s.copy("KQvK.rtbw", -1, true);
             s.copy("KQvK.rtbz");
             return s.path;
         },
         [](const std::string& p) {
             return std::vector<std::string>{
                 "info string Syzygy table " + p + "/KQvK.rtbw skipped: not a table (wrong header)",
                 "info string Syzygy tablebases: 1 WDL and 2 DTZ tables, largest 3 pieces"};
         }},
        {"a good folder after a missing one",
         [](const ScratchFolder& s) { return s.path + "/missing:" + TABLES; },
         [](const std::string& p) {
             return std::vector<std::string>{
                 "info string Syzygy folder " + p.substr(0, p.find(':')) + " does not exist", TABLES_FOUND};
         }},
    };
    for (const BadPathCase& c : cases) {
        ScratchFolder scratch;
        ASSERT_FALSE(scratch.path.empty());
        const std::string path = c.path(scratch);
        EXPECT_EQ(reply("setoption name SyzygyPath value " + path), c.expected(path)) << c.what;
        // The engine plays on, with whatever tables were usable.
        std::vector<std::string> lines = go("position fen 8/8/8/4k3/8/8/8/3QK3 w - - 0 1", "go depth 5");
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u) << c.what;
        lines = go("position startpos moves e2e4", "go depth 4");
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u) << c.what;
    }
    // Changing the path re-reads the tables.
    EXPECT_EQ(reply("setoption name SyzygyPath value " + TABLES), std::vector<std::string>{TABLES_FOUND});
    ASSERT_TRUE(engine_send(&engine, "quit"));
    EXPECT_EQ(engine_wait(&engine, TIMEOUT_MS), 0);
}

// Root probes on two threads at once, each with its own results and work areas, with all the
// tables and with the win/draw/loss tables alone (the fallback that makes every root move on a
// copy of the root): each thread gets the results it gets alone. The sanitizer of threads runs
// this suite.
class TablebaseThreads : public ::testing::Test {
protected:
    static void SetUpTestSuite() { build_static_tables(); }
    void TearDown() override { tb_unload(); }
    // Loads the test tables: all of them, or the win/draw/loss files alone (copied to scratch).
    void load(bool with_dtz) {
        std::string path = TABLES;
        if (!with_dtz) {
            for (const char* name : {"KQvK", "KQvKQ", "KRvK", "KRvKR", "KPvK", "KBvK", "KNvK"})
                wdl_only_.copy(std::string(name) + ".rtbw");
            path = wdl_only_.path;
        }
        std::vector<std::string> notes = tb_load(path);
        ASSERT_FALSE(notes.empty());
        ASSERT_NE(notes.back().find(with_dtz ? "7 WDL and 7 DTZ" : "7 WDL and 0 DTZ"), std::string::npos)
            << notes.back();
    }
    ScratchFolder wdl_only_;
};

// Won roots of different tables with different moves, one for each thread: without the distance
// tables the library cannot rank their moves, and the probe falls back on the win/draw/loss tables.
const char* const THREAD_ROOTS[2] = {KRVK_WIN, "8/8/8/4k3/8/8/8/3QK3 w - - 0 1"};
constexpr int PROBES_PER_THREAD = 40;

bool same_results(const TbRootProbe& a, const TbRootProbe& b) {
    if (a.count != b.count || a.verdict != b.verdict || a.dtz != b.dtz || a.has_dtz != b.has_dtz) return false;
    for (int i = 0; i < a.count; i++)
        if (a.moves[i].move != b.moves[i].move || a.moves[i].verdict != b.moves[i].verdict ||
            a.moves[i].dtz != b.moves[i].dtz)
            return false;
    return true;
}

TEST_F(TablebaseThreads, TwoRootProbesAtOnceKeepTheirOwnResults) {
    for (bool with_dtz : {false, true}) {
        SCOPED_TRACE(with_dtz ? "with the distance tables" : "win/draw/loss tables alone");
        load(with_dtz);
        Position roots[2];
        TbRootProbe alone[2];
        for (int i = 0; i < 2; i++) {
            ASSERT_TRUE(read_fen(&roots[i], THREAD_ROOTS[i])) << THREAD_ROOTS[i];
            TbRootWork work;
            ASSERT_TRUE(tb_root_moves(&roots[i], &alone[i], &work, true)) << THREAD_ROOTS[i];
            EXPECT_EQ(alone[i].has_dtz, with_dtz ? 1 : 0) << THREAD_ROOTS[i];
        }
        ASSERT_NE(alone[0].count, alone[1].count);

        int wrong[2] = {0, 0};
        auto prober = [&](int i) {
            TbRootProbe probe;
            TbRootWork work;
            for (int n = 0; n < PROBES_PER_THREAD; n++)
                if (!tb_root_moves(&roots[i], &probe, &work, true) || !same_results(probe, alone[i])) wrong[i]++;
        };
        std::thread first(prober, 0);
        std::thread second(prober, 1);
        first.join();
        second.join();
        EXPECT_EQ(wrong[0], 0) << THREAD_ROOTS[0];
        EXPECT_EQ(wrong[1], 0) << THREAD_ROOTS[1];
        tb_unload();
    }
}

// The same through the search: two thread records rank their roots by the tables at once, each in
// its own record, and keep the moves and the score each keeps alone.
TEST_F(TablebaseThreads, TwoSearchThreadsRankTheirRootsAtOnce) {
    static SearchThread records[2];  // too large for the stack
    static SearchControl controls[2];
    for (bool with_dtz : {false, true}) {
        SCOPED_TRACE(with_dtz ? "with the distance tables" : "win/draw/loss tables alone");
        load(with_dtz);
        Position roots[2];
        MoveList kept_alone[2];
        int score_alone[2];
        auto rank = [&](int i, MoveList* list) {
            SearchThread* t = &records[i];
            controls[i].limits.options.syzygy_rule50 = true;
            controls[i].limits.table_pieces = tb_probe_pieces(TB_MAX_PIECES);
            start_thread(t, &controls[i], &roots[i], EvalContext{}, INT64_MAX);
            gen_legal(&t->pos, list, 1);
            for (int k = 0; k < list->count; k++) list->items[k].score = k;
            return rank_root_by_tables(t, list) && controls[i].results.root_in_tables;
        };
        for (int i = 0; i < 2; i++) {
            ASSERT_TRUE(read_fen(&roots[i], THREAD_ROOTS[i])) << THREAD_ROOTS[i];
            ASSERT_TRUE(rank(i, &kept_alone[i])) << THREAD_ROOTS[i];
            score_alone[i] = controls[i].results.root_table_score;
        }

        int wrong[2] = {0, 0};
        auto ranker = [&](int i) {
            for (int n = 0; n < PROBES_PER_THREAD; n++) {
                MoveList list;
                bool same = rank(i, &list) && list.count == kept_alone[i].count &&
                            controls[i].results.root_table_score == score_alone[i];
                for (int k = 0; same && k < list.count; k++) same = list.items[k].move == kept_alone[i].items[k].move;
                if (!same) wrong[i]++;
            }
        };
        std::thread first(ranker, 0);
        std::thread second(ranker, 1);
        first.join();
        second.join();
        EXPECT_EQ(wrong[0], 0) << THREAD_ROOTS[0];
        EXPECT_EQ(wrong[1], 0) << THREAD_ROOTS[1];
        tb_unload();
    }
}

}  // namespace
