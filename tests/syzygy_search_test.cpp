// Syzygy tablebases in the test process: the verdicts the tables give, the search's use of them at
// the root and in the tree, and won endings played out to mate. None of it starts a program or
// calls the system, so the Windows and ARM64 builds run it too (their Fathom against the same
// cases). The expected verdicts and distances were read from Debian's `fathom` command over the
// same tables (tests/data/syzygy).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/fen.h"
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
#include "uci/go.h"
#include "uci/uci.h"
#include "util/log.h"

namespace {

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

}  // namespace
