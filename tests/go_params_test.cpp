// The "go" parameters, the time allocation and what "go" sets up before the search.
#include <gtest/gtest.h>

#include <cstring>

#include "board/bitboard.h"
#include "board/fen.h"
#include "eval/evaluate.h"
#include "search/pool.h"
#include "search/state.h"
#include "search/stats.h"
#include "uci/go.h"
#include "uci/uci.h"
#include "test_engine.h"

namespace {

// One row of the allocation table: the arguments of plan_time except its parameter set, then the
// two deadlines expected, in milliseconds after "go". The fields are filled by position, so a row
// depends on their order here.
struct PlanCase {
    int64_t time, increment;
    int movestogo, ponder, buffer;
    int64_t target, hard;
};

TEST(TimePlan, FollowsTheAllocationRules) {
    const PlanCase cases[] = {
        // The worked example: 57000 - 1000 available, 30 moves, 4/5 of the increment.
        {60000, 1000, 0, 0, 1000, 2666, 23200},
        // Pondering plans a quarter more.
        {60000, 1000, 0, 1, 1000, 3332, 23200},
        // Moves to go within 1..30 divide the available time.
        {60000, 0, 10, 0, 1000, 5600, 22400},
        {60000, 0, 1, 0, 1000, 56000, 56000},
        // 0, negative and more than 30 moves to go count as 30.
        {60000, 0, 0, 0, 1000, 1866, 22400},
        {60000, 0, -4, 0, 1000, 1866, 22400},
        {60000, 0, 31, 0, 1000, 1866, 22400},
        // Nothing left after the buffer: both deadlines 2 ms after "go".
        {1000, 0, 0, 0, 1000, 2, 2},
        // The increment alone cannot plan beyond the available time.
        {1100, 5000, 0, 0, 1000, 45, 45},
        // No buffer.
        {3000, 100, 0, 0, 0, 80 + 95, 80 + 1140},
        // The time is up: both deadlines a twentieth of the increment, 2 ms at least, whatever
        // the moves to go, pondering and the buffer.
        {0, 1000, 0, 0, 1000, 50, 50},
        {-100, 1000, 0, 0, 1000, 50, 50},
        {0, 1000, 5, 1, 0, 50, 50},
        {0, 0, 0, 0, 1000, 2, 2},
        {-5000, 30, 0, 0, 1000, 2, 2},
        {0, -1000, 0, 0, 1000, 2, 2},
    };
    // How the first row comes about: 60000 * 95 / 100 is 57000, less the buffer 56000; a thirtieth
    // is 1866, and 4/5 of the increment adds 800, giving 2666. Its hard deadline is two fifths of
    // 56000, 22400, plus the same 800. Pondering raises only the target: 2666 * 5 / 4 is 3332.
    // With one move to go the target takes all 56000, and the hard deadline rises with it so that
    // it is not the earlier of the two.
    for (const PlanCase& c : cases) {
        TimePlan plan = plan_time(c.time, c.increment, c.movestogo, c.ponder, c.buffer, HAND_TUNED_PARAMS);
        EXPECT_EQ(plan.target, c.target) << "time " << c.time << " inc " << c.increment << " mtg " << c.movestogo;
        EXPECT_EQ(plan.hard, c.hard) << "time " << c.time << " inc " << c.increment << " mtg " << c.movestogo;
    }
}

// Every number differs from the others, so a value stored in the wrong field shows. The flags
// stand at the two ends of the line, so neither may end the parsing nor take the word beside it as
// its value.
TEST(GoParams, ReadsEveryWordAnywhereInTheLine) {
    GoParams p;
    parse_go_params("ponder wtime 60000 btime 50000 winc 1000 binc 900 movestogo 12 depth 7 nodes 5000 mate 3 "
                    "movetime 250 infinite",
                    &p);
    EXPECT_EQ(p.ponder, 1);
    EXPECT_EQ(p.infinite, 1);
    EXPECT_EQ(p.wtime, 60000);
    EXPECT_EQ(p.btime, 50000);
    EXPECT_EQ(p.winc, 1000);
    EXPECT_EQ(p.binc, 900);
    EXPECT_EQ(p.movestogo, 12);
    EXPECT_EQ(p.depth, 7);
    EXPECT_EQ(p.nodes, 5000);
    EXPECT_EQ(p.mate, 3);
    EXPECT_EQ(p.movetime, 250);
}

// A clock is given when a number follows its word, 0 and negative numbers included.
TEST(GoParams, ClocksAreGivenWhenANumberFollows) {
    // The has_ flags tell "wtime 0", a clock that has run out, from no clock at all; the value is
    // 0 in both cases. A word at the end of the line, or one followed by "x", leaves its flag at 0
    // and does not disturb the other clock.
    struct Case {
        const char* text;
        int has_wtime, has_btime;
        int32_t wtime, btime;
    } cases[] = {
        {"", 0, 0, 0, 0},
        {"wtime 0 btime -100", 1, 1, 0, -100},
        {"wtime 60000", 1, 0, 60000, 0},
        {"btime 5 wtime", 0, 1, 0, 5},
        {"wtime x btime +7", 0, 1, 0, 7},
        {"winc 1000 binc 1000", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        GoParams p;
        parse_go_params(c.text, &p);
        EXPECT_EQ(p.has_wtime, c.has_wtime) << c.text;
        EXPECT_EQ(p.has_btime, c.has_btime) << c.text;
        EXPECT_EQ(p.wtime, c.wtime) << c.text;
        EXPECT_EQ(p.btime, c.btime) << c.text;
    }
}

// Only text that is not a number gives 0. A negative depth is kept as it is, and one too large for
// 32 bits is held at INT32_MAX rather than wrapping round.
TEST(GoParams, MissingOrUnreadableValuesAreZero) {
    struct Case {
        const char* text;
        int32_t depth;
    } cases[] = {
        {"", 0}, {"depth", 0}, {"depth ", 0}, {"depth x", 0}, {"depth -3", -3}, {"depth 99999999999", INT32_MAX},
    };
    for (const Case& c : cases) {
        GoParams p;
        parse_go_params(c.text, &p);
        EXPECT_EQ(p.depth, c.depth) << c.text;
        EXPECT_EQ(p.infinite, 0);
        EXPECT_EQ(p.ponder, 0);
    }
}

// Tests of what prepare_search leaves in the engine. They share the one engine behind
// test_engine(), so each starts from default options and the start position and puts the options
// back afterwards; limits, results and statistics stay as the last test left them.
class GoSetup : public ::testing::Test {
protected:
    static void SetUpTestSuite() { init_tables(); init_search_tables(); }
    void SetUp() override {
        // Saved before the defaults overwrite them. TearDown restores them even when the assertion
        // below fails, since GoogleTest then skips only the test body.
        saved_options_ = test_engine().options();
        test_engine().options() = option_defaults();
        ASSERT_TRUE(read_fen(&pos_, START_FEN));
    }
    void TearDown() override { test_engine().options() = saved_options_; }
    // Parses the text and hands over both the parsed fields and the text itself. The position is
    // the fixture's, so a test that wants Black to move must replace pos_ before calling this.
    void prepare(const char* text) {
        GoParams p;
        parse_go_params(text, &p);
        prepare_search(test_engine(), &pos_, &p, text);
    }
    EngineOptions saved_options_;
    Position pos_{};
};

TEST_F(GoSetup, ResetsTheSearchRecordAndStatistics) {
    // Leftovers of an earlier search, all different from the values expected below; without them
    // the checks could pass on a fresh engine that resets nothing.
    test_engine().main_thread().nodes = 123;
    test_engine().control().results.best_move = 77;
    test_engine().main_thread().ordering.history[0][10] = 5;
    test_engine().main_thread().ordering.first_killer[3] = 99;
    prepare("depth 3");
    EXPECT_EQ(test_engine().main_thread().nodes, 0u);
    EXPECT_EQ(test_engine().control().results.best_move, 0u);
    EXPECT_EQ(test_engine().main_thread().poll_interval, 8192);
    // Minus infinity rather than 0, because 0 is a score that a search can really return.
    EXPECT_EQ(test_engine().control().results.best_score, -SCORE_INF);
    EXPECT_EQ(test_engine().control().results.last_score, -SCORE_INF);
    EXPECT_EQ(test_engine().main_thread().ordering.history[0][10], 0);
    EXPECT_EQ(test_engine().main_thread().ordering.first_killer[3], 0u);
}

TEST_F(GoSetup, LimitsAndStatus) {
    // "mate 3" becomes a depth of 5: three moves of the mating side and two replies, 2 * 3 - 1
    // plies. "infinite" counts as depth limited, but at the full 128.
    struct Case {
        const char* text;
        int status, depth_limited, max_depth, time_limited, nodes_limited;
    } cases[] = {
        {"", THINKING, 0, 128, 0, 0},
        {"infinite", ANALYSING, 1, 128, 0, 0},
        {"ponder wtime 5000", PONDERING, 0, 128, 1, 0},
        {"depth 5", THINKING, 1, 5, 0, 0},
        {"mate 3", THINKING, 1, 5, 0, 0},
        {"nodes 1000", THINKING, 0, 128, 0, 1},
        {"movetime 300", THINKING, 0, 128, 1, 0},
        {"wtime -5 btime 4000", THINKING, 0, 128, 1, 0},  // white to move: the time is up
        {"wtime 0", THINKING, 0, 128, 1, 0},
        {"btime 0", THINKING, 0, 128, 0, 0},              // not the side to move's clock
        {"wtime x btime 4000", THINKING, 0, 128, 0, 0},   // no number: no clock
    };
    // The rows run one after another on the same engine, so each also checks that the limits of
    // the row before are gone: "movetime 300" must clear the node limit set by "nodes 1000".
    for (const auto& c : cases) {
        prepare(c.text);
        EXPECT_EQ(test_engine().control().status, c.status) << c.text;
        EXPECT_EQ(test_engine().control().limits.depth_limited, c.depth_limited) << c.text;
        EXPECT_EQ(test_engine().control().limits.max_depth, c.max_depth) << c.text;
        EXPECT_EQ(test_engine().control().limits.time_limited, c.time_limited) << c.text;
        EXPECT_EQ(test_engine().control().limits.nodes_limited, c.nodes_limited) << c.text;
    }
}

TEST_F(GoSetup, ClockTimeOverridesMoveTime) {
    prepare("movetime 300 wtime 60000 winc 1000");
    EXPECT_EQ(test_engine().control().limits.time_per_move, 2666);
    // time_limit and abs_limit are points in time, time_per_move is a duration; start_time has to
    // be subtracted before they compare.
    EXPECT_EQ(test_engine().control().results.time_limit - test_engine().control().limits.start_time, 2666);
    EXPECT_EQ(test_engine().control().limits.abs_limit - test_engine().control().limits.start_time, 23200);
    // Without a clock the move time serves as both deadlines, and the 23200 of the call before
    // must not survive.
    prepare("movetime 300");
    EXPECT_EQ(test_engine().control().limits.time_per_move, 300);
    EXPECT_EQ(test_engine().control().limits.abs_limit - test_engine().control().limits.start_time, 300);
}

TEST_F(GoSetup, UsesTheClockOfTheSideToMove) {
    ASSERT_TRUE(read_fen(&pos_, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"));
    prepare("wtime 60000 btime 31000 winc 1000 binc 0");
    // 31000 * 95 / 100 is 29450, less the buffer 28450, and a thirtieth is 948. White's clock and
    // increment would have given 2666.
    EXPECT_EQ(test_engine().control().limits.time_per_move, (31000 * 95 / 100 - 1000) / 30);
}

// A draw costs the side to move at "go" the contempt and is worth as much to its opponent. The
// scores are stored by colour, so the signs change places when Black is to move.
TEST_F(GoSetup, DrawScoresFollowContemptAndTheSideToMove) {
    test_engine().options().contempt = 25;
    prepare("depth 1");
    EXPECT_EQ(test_engine().main_thread().eval.draw_score[WHITE], -25);
    EXPECT_EQ(test_engine().main_thread().eval.draw_score[BLACK], 25);
    ASSERT_TRUE(read_fen(&pos_, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"));
    prepare("depth 1");
    EXPECT_EQ(test_engine().main_thread().eval.draw_score[BLACK], -25);
    EXPECT_EQ(test_engine().main_thread().eval.draw_score[WHITE], 25);
}

// The search reads the options as they stood at "go": a copy in its limits, which later
// "setoption" lines do not reach.
TEST_F(GoSetup, TheSearchReadsASnapshotOfTheOptionsTakenAtGo) {
    setoption_command(test_engine(), "name MultiPV value 3");
    setoption_command(test_engine(), "name OwnBook value true");
    setoption_command(test_engine(), "name Book Move Limit value 12");
    setoption_command(test_engine(), "name UCI_Chess960 value true");
    test_engine().options().syzygy_probe_depth = 5;  // set directly: builds without tables have no such options
    test_engine().options().syzygy_probe_limit = 4;
    test_engine().options().syzygy_rule50 = false;
    setoption_command(test_engine(), "name UCI_LimitStrength value true");
    setoption_command(test_engine(), "name UCI_Elo value 1800");
    prepare("depth 2");
    // A copy, not a reference: the options are overwritten further down and this must keep the
    // values they had at "go".
    const SearchOptions taken = static_cast<const SearchOptions&>(test_engine().options());
    const SearchOptions& snapshot = test_engine().control().limits.options;
    EXPECT_TRUE(snapshot == taken);
    EXPECT_EQ(snapshot.multi_pv, 3);
    EXPECT_TRUE(snapshot.own_book);
    EXPECT_EQ(snapshot.book_move_limit, 12);
    EXPECT_TRUE(snapshot.chess960);
    EXPECT_EQ(snapshot.syzygy_probe_depth, 5);
    EXPECT_EQ(snapshot.syzygy_probe_limit, 4);
    EXPECT_FALSE(snapshot.syzygy_rule50);
    EXPECT_TRUE(snapshot.limit_strength);
    EXPECT_EQ(snapshot.elo, 1800);
    EXPECT_EQ(test_engine().control().limits.table_pieces, 0);  // no tables loaded

    test_engine().options() = option_defaults();
    EXPECT_TRUE(test_engine().control().limits.options == taken) << "the options changed after \"go\" do not reach it";
    // A new "go" takes a new snapshot, so the defaults restored above now arrive.
    prepare("depth 2");
    EXPECT_TRUE(test_engine().control().limits.options == static_cast<const SearchOptions&>(option_defaults()));
}

// The illegal e2e5 is dropped and the list closes up: g1f3 moves to index 1, and a zero move ends
// the list.
TEST_F(GoSetup, SearchMovesRestrictTheRootOnlyToLegalMoves) {
    prepare("infinite searchmoves e2e4 e2e5 g1f3");
    EXPECT_EQ(test_engine().control().limits.moves_limited, 1);
    EXPECT_EQ(test_engine().control().status, ANALYSING);
    EXPECT_EQ(move_from(test_engine().control().limits.search_moves[0]), E2);
    EXPECT_EQ(move_to(test_engine().control().limits.search_moves[0]), E4);
    EXPECT_EQ(move_from(test_engine().control().limits.search_moves[1]), G1);
    EXPECT_EQ(test_engine().control().limits.search_moves[2], 0u);
    // When no legal move remains the restriction is lifted altogether, so the root keeps all its
    // moves instead of having none to search. This also shows that the list of the "go" before is
    // no longer in force.
    prepare("searchmoves e2e5");
    EXPECT_EQ(test_engine().control().limits.moves_limited, 0);
    prepare("searchmoves");
    EXPECT_EQ(test_engine().control().limits.moves_limited, 0);
}

}  // namespace
