// The searches run in-process on known positions: mates, draws, repetition tests, windows.
#include <gtest/gtest.h>

#include <cstring>

#include "board/bitboard.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "movegen/legal.h"
#include "board/draw.h"
#include "search/node.h"
#include "search/pool.h"
#include "search/root.h"
#include "search/state.h"
#include "search/stats.h"
#include "search/tt.h"
#include "search_run_support.h"
#include "uci/go.h"
#include "uci/uci.h"
#include "util/log.h"

namespace {

class SearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        build_static_tables();
        pawn_table_alloc(&test_engine().main_thread().eval_tables.pawns, 32);
        eval_cache_alloc(&test_engine().main_thread().eval_tables.cache);
        tt_allocate(&test_engine().table(), 16);
    }
    void SetUp() override {
        saved_options_ = test_engine().options();
        test_engine().options() = option_defaults();
        tt_allocate(&test_engine().table(), 16);
    }
    void TearDown() override {
        test_engine().options() = saved_options_;
        log_set_console(1);
    }
    void set(const char* fen) { ASSERT_TRUE(read_fen(&pos_, fen)) << fen; }
    void play(const char* moves) {
        char text[16];
        const char* p = moves;
        while (*p) {
            while (*p == ' ') p++;
            int n = 0;
            while (p[n] && p[n] != ' ' && n < 15) n++;
            if (!n) break;
            std::memcpy(text, p, n);
            text[n] = 0;
            p += n;
            MoveList list;
            gen_legal(&pos_, &list, 1);
            Move m = find_move(&list, text);
            ASSERT_NE(m, 0u) << text;
            UndoRecord undo;
            make_move(&pos_, &undo, m);
        }
    }
    Move legal(const char* text) {
        MoveList list;
        gen_legal(&pos_, &list, 1);
        return find_move(&list, text);
    }
    // A depth-limited search as "go" runs it, without console output or input polling.
    void search(const char* go_text) { run_quiet_search(&pos_, go_text); }
    // Search state for calling a node routine directly at a given ply.
    void prepare_node(int ply) {
        GoParams p{};
        p.depth = 1;
        prepare_search(test_engine(), &pos_, &p, "");
        test_engine().main_thread().poll_interval = INT64_MAX;
        test_engine().main_thread().pos.ply = int16_t(ply);
        for (int i = 0; i < MAX_PLY; i++) test_engine().main_thread().ordering.static_eval[i] = -SCORE_INF;
    }
    EngineOptions saved_options_;
    Position pos_{};
};

TEST(Windows, OpenBeyondFiveHundred) {
    EXPECT_EQ(window_low(474), 474);
    EXPECT_EQ(window_high(506), SCORE_INF);
    EXPECT_EQ(window_low(-500), -500);
    EXPECT_EQ(window_low(-501), -SCORE_INF);
    EXPECT_EQ(window_high(500), 500);
    EXPECT_EQ(window_high(-32516), SCORE_INF);
}

struct MateCase {
    const char* fen;
    const char* move;
    int plies;
};

TEST_F(SearchTest, FindsMatesInOneAndTwo) {
    const MateCase cases[] = {
        {"r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "f3f7", 1},
        {"4r2k/6pp/7N/8/8/1Q6/8/6K1 w - - 0 1", "b3g8", 3},
        {"6k1/8/1q6/8/8/7n/6PP/4R2K b - - 0 1", "b6g1", 3},
        {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", nullptr, 3},
    };
    for (const MateCase& c : cases) {
        set(c.fen);
        search(c.plies == 1 ? "depth 2" : "mate 2");
        EXPECT_EQ(test_engine().control().results.last_score, SCORE_INF - c.plies) << c.fen;
        if (c.move) {
            EXPECT_EQ(test_engine().control().results.best_move, legal(c.move)) << c.fen;
        }
        EXPECT_EQ(test_engine().control().status, ABORTED);
    }
}

TEST_F(SearchTest, PromotesThePawn) {
    set("8/1P6/8/8/8/8/k7/4K3 w - - 0 1");
    search("depth 6");
    EXPECT_EQ(test_engine().control().results.best_move, legal("b7b8q"));
    EXPECT_GT(test_engine().control().results.last_score, 500);
}

TEST_F(SearchTest, NoLegalMoveLeavesNoBestMove) {
    for (const char* fen : {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "r1bqkbnr/pppp1Qpp/2n5/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4"}) {
        set(fen);
        search("depth 3");
        EXPECT_EQ(test_engine().control().results.best_move, 0u) << fen;
    }
}

TEST_F(SearchTest, FiftyMovesAndRepetitionsScoreTheDrawScore) {
    test_engine().options().contempt = 37;
    // Every legal move is a quiet piece move that completes fifty moves.
    set("8/8/8/3k4/8/8/8/1Q2K3 w - - 99 80");
    search("depth 3");
    EXPECT_EQ(test_engine().control().results.last_score, -37);
    // The only root move allowed repeats the start position.
    set(START_FEN);
    play("g1f3 g8f6 f3g1");
    search("depth 3 searchmoves f6g8");
    EXPECT_EQ(test_engine().control().results.best_move, legal("f6g8"));
    EXPECT_EQ(test_engine().control().results.last_score, -37);
}

TEST_F(SearchTest, MoveRepeatsLooksBackOverTheSameSideToMove) {
    set(START_FEN);
    play("g1f3 g8f6 f3g1 f6g8");
    EXPECT_EQ(move_repeats(&pos_, legal("g1f3")), 1);
    EXPECT_EQ(move_repeats(&pos_, legal("b1c3")), 0);
    EXPECT_EQ(move_repeats(&pos_, legal("e2e4")), 0);  // pawn moves never repeat
    set(START_FEN);
    play("g1f3 g8f6");
    EXPECT_EQ(move_repeats(&pos_, legal("f3g1")), 0);  // fifty = 2: too early to repeat
    set("8/8/8/3k4/8/8/8/1Q2K3 w - - 99 80");
    EXPECT_EQ(move_repeats(&pos_, legal("b1b2")), 1);  // completes fifty moves
    set("8/8/8/3k4/8/8/1p6/1Q2K3 w - - 99 80");
    EXPECT_EQ(move_repeats(&pos_, legal("b1b2")), 0);  // a capture resets the count
}

TEST_F(SearchTest, PassedPawnPushes) {
    struct Case {
        const char* fen;
        const char* move;
        int passed;
    } cases[] = {
        {"4k3/8/8/4P3/8/8/8/4K3 w - - 0 1", "e5e6", 1},
        {"4k3/3p4/8/4P3/8/8/8/4K3 w - - 0 1", "e5e6", 0},  // a pawn beside guards the way
        {"4k3/4P3/8/4P3/8/8/8/4K3 w - - 0 1", "e5e6", 0},  // any pawn ahead on the file
        {"4k3/8/8/8/4p3/8/3P4/4K3 b - - 0 1", "e4e3", 0},
        {"4k3/8/8/8/4p3/8/8/4K3 b - - 0 1", "e4e3", 1},
        {"4k3/8/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", 0},
    };
    for (const auto& c : cases) {
        set(c.fen);
        EXPECT_EQ(is_passed_pawn_push(&pos_, legal(c.move)), c.passed) << c.fen << " " << c.move;
    }
}

TEST_F(SearchTest, QuiescenceOfCheckmatesAndCorneredKings) {
    PvLine line;
    set("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");  // mated at ply 5
    prepare_node(5);
    EXPECT_EQ(qsearch_check(&test_engine().main_thread(), -SCORE_INF, SCORE_INF, 0, &line, 0), 5 - SCORE_INF);
    EXPECT_EQ(line.length, 0);

    // King and pawns only, king on h1, every neighbour attacked: the draw score at once,
    // although the pawn could move.
    set("k5r1/8/8/8/8/5n2/P7/7K w - - 0 1");
    EXPECT_EQ(cornered_lone_king(&pos_), 1);
    prepare_node(3);
    test_engine().main_thread().eval.draw_score[WHITE] = -11;
    EXPECT_EQ(qsearch(&test_engine().main_thread(), -SCORE_INF, SCORE_INF, 0, &line, 0), -11);
    set("k5r1/8/8/8/8/8/P7/7K w - - 0 1");  // h2 is free
    EXPECT_EQ(cornered_lone_king(&pos_), 0);
}

TEST_F(SearchTest, AStopBeforeTheFirstRootMoveStillLeavesALegalMove) {
    // The status is ABORTED before anything is searched, as after "stop" or a spent clock.
    set("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    GoParams p{};
    prepare_search(test_engine(), &pos_, &p, "");
    test_engine().main_thread().poll_interval = INT64_MAX;
    test_engine().control().status = ABORTED;
    log_set_console(0);
    test_engine().search();
    log_set_console(1);
    EXPECT_EQ(test_engine().control().results.best_move, legal("e4d5"));  // the move the root would search first
    EXPECT_EQ(test_engine().control().results.ponder_move, 0u);
}

TEST_F(SearchTest, TheNumberOfLinesIsTheOptionWithinTheRootMoves) {
    struct Case {
        int option, root_moves, lines;
    } cases[] = {{1, 20, 1}, {3, 20, 3}, {5, 2, 2}, {4, 1, 1}, {0, 20, 1}, {-7, 20, 1}, {256, 218, 218}, {999, 256, 256}};
    for (const Case& c : cases) {
        test_engine().options().multi_pv = c.option;
        EXPECT_EQ(multi_pv_count(c.option, c.root_moves), c.lines) << c.option << " of " << c.root_moves;
    }
}

// The queen on d5 falls to the pawn (best), the knight or the rook (each giving more back).
TEST_F(SearchTest, SeveralLinesAreKeptBestFirstEachWithItsOwnMove) {
    set("6k1/pp3ppp/4p3/3q4/4P3/2N5/PP3PPP/3R2K1 w - - 0 1");
    test_engine().options().multi_pv = 3;
    search("depth 8");
    ASSERT_EQ(test_engine().main_thread().root_lines.count, 3);
    const char* expected[] = {"e4d5", "c3d5", "d1d5"};
    for (int i = 0; i < 3; i++) {
        const RootLine& line = test_engine().main_thread().root_lines.lines[i];
        EXPECT_EQ(line.pv.moves[0], legal(expected[i])) << i;
        EXPECT_EQ(line.depth, 8);
        EXPECT_GT(line.score, line.alpha) << "an exact score, not a bound";
        EXPECT_LT(line.score, line.beta) << "an exact score, not a bound";
        if (i > 0) {
            EXPECT_LE(line.score, test_engine().main_thread().root_lines.lines[i - 1].score);
        }
    }
    // The search's own result is the first line's.
    EXPECT_EQ(test_engine().control().results.best_move, test_engine().main_thread().root_lines.lines[0].pv.moves[0]);
    EXPECT_EQ(test_engine().control().results.ponder_move, test_engine().main_thread().root_lines.lines[0].pv.moves[1]);
    EXPECT_EQ(test_engine().control().results.last_score, test_engine().main_thread().root_lines.lines[0].score);

    // The first line alone finds the same move.
    test_engine().options().multi_pv = 1;
    search("depth 8");
    EXPECT_EQ(test_engine().main_thread().root_lines.count, 1);
    EXPECT_EQ(test_engine().control().results.best_move, legal("e4d5"));
}

TEST_F(SearchTest, NodeCountsDoNotDependOnTheRun) {
    set("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    search("depth 6");
    uint64_t first = test_engine().main_thread().nodes;
    Move best = test_engine().control().results.best_move;
    tt_allocate(&test_engine().table(), 16);
    search("depth 6");
    EXPECT_EQ(test_engine().main_thread().nodes, first);
    EXPECT_EQ(test_engine().control().results.best_move, best);
}

// A search keeps its state in the record of its thread: a second record searches the same tree
// as the engine's own, however the engine's record was left (its move-ordering data scrambled
// here), so no search state is shared but the transposition table.
TEST_F(SearchTest, ASecondThreadRecordSearchesTheSameTree) {
    set("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    search("depth 6");
    const uint64_t nodes = test_engine().main_thread().nodes;
    const Move best = test_engine().control().results.best_move;

    static SearchThread other;  // too large for the stack
    other.tt = &test_engine().table();
    pawn_table_alloc(&other.eval_tables.pawns, 32);
    eval_cache_alloc(&other.eval_tables.cache);
    tt_allocate(&test_engine().table(), 16);
    GoParams p;
    parse_go_params("depth 6", &p);
    prepare_search(test_engine(), &pos_, &p, "depth 6");
    start_thread(&other, &test_engine().control(), &pos_, test_engine().main_thread().eval, INT64_MAX);
    std::memset(static_cast<void*>(&test_engine().main_thread().ordering), 0x55, sizeof test_engine().main_thread().ordering);
    // The engine's evaluation caches keep the positions its search stored, with wrong scores:
    // a thread that read them would search another tree.
    for (uint32_t i = 0; i < EVAL_CACHE_SIZE; i++) test_engine().main_thread().eval_tables.cache.entries[i].score = 777;
    for (uint64_t i = 0; i < pawn_table_entries(&test_engine().main_thread().eval_tables.pawns); i++)
        test_engine().main_thread().eval_tables.pawns.entries[i].open_diff = 555;
    test_engine().main_thread().nodes = 12345;
    log_set_console(0);
    iterative_deepening(&other);
    log_set_console(1);
    EXPECT_EQ(other.nodes, nodes);
    EXPECT_EQ(test_engine().control().results.best_move, best);
    EXPECT_EQ(test_engine().main_thread().nodes, 12345u) << "the engine's record is left alone";
    pawn_table_alloc(&test_engine().main_thread().eval_tables.pawns, 32);  // emptied for the tests that follow
    eval_cache_alloc(&test_engine().main_thread().eval_tables.cache);
}

// A helper thread adds what it has searched since its last report to the main thread's counts,
// so that the progress lines and the node limit count every thread once.
TEST_F(SearchTest, HelpersReportTheirNodesAndTablebaseHitsOnce) {
    set("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    prepare_node(0);
    test_engine().main_thread().nodes = 100;
    test_engine().main_thread().tb_hits = 2;

    static SearchThread helper;  // too large for the stack
    static SearchControl helper_control;
    start_thread(&helper, &helper_control, &pos_, test_engine().main_thread().eval, INT64_MAX);
    helper.helper = true;
    helper.report_to = &test_engine().control();
    helper.nodes = 1000;
    helper.tb_hits = 7;
    report_helper_nodes(&helper);
    helper.nodes = 1500;
    helper.tb_hits = 9;
    report_helper_nodes(&helper);
    report_helper_nodes(&helper);
    EXPECT_EQ(search_nodes(&test_engine().main_thread()), 100u + 1500u);
    EXPECT_EQ(search_tb_hits(&test_engine().main_thread()), 2u + 9u);
    EXPECT_EQ(search_nodes(&helper), 1500u) << "a helper sees its own nodes only";

    prepare_node(0);  // a new search starts the helpers' counts again
    EXPECT_EQ(search_nodes(&test_engine().main_thread()), test_engine().main_thread().nodes);
    EXPECT_EQ(search_tb_hits(&test_engine().main_thread()), 0u);
}

}  // namespace
