// Syzygy tablebases through the programs and on several threads: the "tb" tool, the options
// through the protocol, every kind of unusable path or table file, and root probes at once. The
// searches in the test process are in syzygy_search_test.cpp.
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
#include "syzygy_tables.h"
#include "tb/syzygy.h"
#include "tool_run_support.h"
#include "uci/go.h"
#include "uci/uci.h"
#include "util/log.h"

namespace {

constexpr int TIMEOUT_MS = 20000;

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
