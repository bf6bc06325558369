// The search's parameter sets: the hand-tuned set's tables are the formulas it was tuned with,
// a search takes its engine's net set with the net, one engine's net set can be changed and
// rebuilt without touching the other sets or other engines', the time plan follows the set, and the net's score fades toward the draw
// score as the fifty-move counter grows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "engine/engine.h"
#include "nnue/active_net.h"
#include "nnue/reference.h"
#include "position_test_helpers.h"
#include "search/param_set.h"
#include "search/static_eval.h"
#include "search/thread.h"
#include "uci/bench.h"
#include "uci/go.h"
#include "uci/uci.h"

namespace {

constexpr uint64_t ENGINE_HASH_MB = TT_MIN_MB;  // the smallest table: the tests search little

// The reduction formulas the hand-tuned search was tuned with, written out in full.
int tuned_reduction(bool pv, int depth, int move_number) {
    if (depth == 0 || move_number == 0) return 0;
    const double x = std::log(double(depth)) * std::log(double(move_number));
    const int r = pv ? int(x * 0.13192612137203166 + 0.57) : int(x * 0.25839793281653745 + 1.57);
    return r < 1 ? 0 : r;
}

TEST(ParamSets, HandTunedTablesAreTheTunedFormulas) {
    const ParamSet& hand = hand_param_set();
    for (int d = 0; d < LMR_TABLE_SIZE; d++) {
        for (int k = 0; k < LMR_TABLE_SIZE; k++) {
            ASSERT_EQ(hand.lmr_pv[d][k], tuned_reduction(true, d, k)) << "depth " << d << " move " << k;
            ASSERT_EQ(hand.lmr_zw[d][k], tuned_reduction(false, d, k)) << "depth " << d << " move " << k;
        }
    }
    for (int d = 0; d < FUTILITY_MARGIN_DEPTHS; d++) {
        const int top = 20 * d * d + 20;
        for (int m = 0; m < FUTILITY_MARGIN_MOVES; m++) ASSERT_EQ(hand.futility[d][m], top - m * top / 64);
    }
    EXPECT_TRUE(static_cast<const SearchParams&>(hand) == HAND_TUNED_PARAMS);
}

// A search of an engine reads the net's set and the engine's net with "Use NNUE", the hand-tuned
// set and no net without; every thread of the search the same.
TEST(ParamSets, ASearchTakesTheNetsSetWithTheNet) {
    build_static_tables();
    Position pos;
    ASSERT_TRUE(read_fen(&pos, START_FEN, false));
    for (bool use_nnue : {false, true}) {
        EngineOptions options = bench_options(ENGINE_HASH_MB);
        options.use_nnue = use_nnue;
        Engine engine(options);
        GoParams params{};
        params.depth = 1;
        prepare_search(engine, &pos, &params, "");
        const SearchThread& thread = engine.main_thread();
        EXPECT_EQ(thread.params, use_nnue ? &net_param_set() : &hand_param_set()) << use_nnue;
        EXPECT_EQ(thread.params, &engine.param_set(use_nnue)) << use_nnue;
        EXPECT_EQ(thread.net, use_nnue ? &engine.net().parameters() : nullptr) << use_nnue;
        EXPECT_EQ(engine.control().limits.params, thread.params) << "the helpers take the limits' set";
    }
}

// A tuning option changes one engine's net set and rebuilds its tables: the hand-tuned set, the
// shared starting set and every other engine's stay as they were.
TEST(ParamSets, ChangingAnEnginesNetSetRebuildsItsTablesAndLeavesTheOthers) {
    build_static_tables();
    Engine tuned(bench_options(ENGINE_HASH_MB));
    const Engine other(bench_options(ENGINE_HASH_MB));
    EXPECT_EQ(&tuned.param_set(true), &net_param_set()) << "the shared set until a value is set";
    SearchParams changed = NET_PARAMS;
    changed.lmr_zw_divisor = 250;
    changed.lmr_pv_offset = -50;
    changed.futility_margin_base = 100;
    changed.singular_margin = 44;
    tuned.set_net_params(changed);
    const ParamSet& net = tuned.param_set(true);
    const ParamSet& hand = tuned.param_set(false);
    EXPECT_EQ(&hand, &hand_param_set());
    EXPECT_NE(&net, &net_param_set());
    EXPECT_EQ(net.singular_margin, 44);
    EXPECT_EQ(hand.singular_margin, HAND_TUNED_PARAMS.singular_margin);
    // log(63) * log(63) / 2.5 + 1.57 = 8.4 against the hand-tuned 6.
    EXPECT_EQ(net.lmr_zw[63][63], 8);
    EXPECT_EQ(hand.lmr_zw[63][63], 6);
    // log(63)^2 / 7.58 - 0.5 = 1.7: one ply less than the hand-tuned 2.
    EXPECT_EQ(net.lmr_pv[63][63], 1);
    EXPECT_EQ(hand.lmr_pv[63][63], 2);
    EXPECT_EQ(net.futility[0][0], 100);
    EXPECT_EQ(hand.futility[0][0], 20);
    for (const ParamSet* unchanged : {&other.param_set(true), &net_param_set()}) {
        EXPECT_TRUE(static_cast<const SearchParams&>(*unchanged) == NET_PARAMS);
        EXPECT_EQ(unchanged->lmr_zw[63][63], 6);
    }
    tuned.set_net_params(NET_PARAMS);
    EXPECT_EQ(std::memcmp(net.lmr_zw, hand.lmr_zw, sizeof(ReductionTable)), 0)
        << "the net's set starts as the hand-tuned values";

    // An engine that evaluates as the tuned one (genfens' own) takes a copy of its set.
    tuned.set_net_params(changed);
    Engine follower(bench_options(ENGINE_HASH_MB));
    follower.evaluate_as(tuned);
    EXPECT_NE(&follower.param_set(true), &tuned.param_set(true));
    EXPECT_TRUE(static_cast<const SearchParams&>(follower.param_set(true)) == changed);
    EXPECT_EQ(follower.param_set(true).lmr_zw[63][63], 8);
    follower.evaluate_as(other);
    EXPECT_EQ(&follower.param_set(true), &net_param_set());
}

TEST(FiftyMoveFade, MovesTheScoreTowardTheDrawScore) {
    const struct {
        int score, draw, fifty, fade, expected;
    } cases[] = {
        {300, 0, 0, 50, 300},     // a fresh counter keeps the score
        {300, 0, 100, 50, 150},   // 50: (200 - 100) / 200 of it
        {300, 0, 50, 50, 225},    // (200 - 50) / 200
        {-300, 0, 100, 50, -150},  // losing scores alike
        {301, 0, 1, 50, 299},     // rounded toward the draw score
        {-301, 0, 1, 50, -299},
        {300, 10, 100, 100, 10},  // all the way to the draw score (contempt)
        {300, -10, 150, 100, -10},  // and never past it
        {-250, 20, 80, 25, -196},   // 20 - 270 * 8000 / 10000
        {300, 0, 99, 0, 300},     // no fade
        {-4000, 7, 60, 0, -4000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fade_toward_draw(c.score, c.draw, c.fifty, c.fade), c.expected)
            << c.score << " " << c.draw << " " << c.fifty << " " << c.fade;
}

TEST(FiftyMoveFade, TheNetsScoreFadesByTheSetsValue) {
    ensure_tables();
    static SearchThread thread;
    static ParamSet set;  // too large for the stack, with the thread
    Position pos;
    ASSERT_TRUE(read_fen(&pos, "4k3/8/8/8/8/8/3QK3/8 w - - 80 120", false));
    SearchControl control;
    control.limits.options.use_nnue = true;
    control.limits.net = &nnue_built_in_net();
    control.limits.params = &set;
    const int net_score = nnue_reference_evaluate(nnue_built_in_net(), &pos);
    const int whole = std::max(-EVAL_LIMIT, std::min(EVAL_LIMIT, net_score));
    ASSERT_GT(std::abs(whole), 100) << "a queen up: far from the draw score";
    EvalContext eval;
    eval.draw_score[WHITE] = -5;
    eval.draw_score[BLACK] = 5;
    for (int fade : {0, 50, 100}) {
        SearchParams values = NET_PARAMS;
        values.fifty_move_fade = fade;
        build_param_set(&set, values);
        start_thread(&thread, &control, &pos, eval, INT64_MAX);
        EXPECT_EQ(static_eval(&thread), fade_toward_draw(whole, -5, 80, fade)) << fade;
    }
    // At 100 % and 80 plies a fifth of the distance to the draw score is left.
    EXPECT_EQ(static_eval(&thread), -5 + (whole + 5) / 5);
}

TEST(TimePlan, FollowsTheSetsMovesToGoAndHardLimit) {
    SearchParams values = HAND_TUNED_PARAMS;
    values.moves_to_go = 20;
    values.hard_limit_percent = 50;
    const struct {
        int64_t time, increment;
        int movestogo;
        int64_t target, hard;
    } cases[] = {
        // 57000 - 1000 available: 20 moves, 4/5 of the increment; the hard limit half of it.
        {60000, 1000, 0, 800 + 2800, 800 + 28000},
        {60000, 1000, 25, 800 + 2800, 800 + 28000},  // more than 20 moves to go count as 20
        {60000, 1000, 14, 800 + 4000, 800 + 28000},
    };
    for (const auto& c : cases) {
        const TimePlan plan = plan_time(c.time, c.increment, c.movestogo, 0, 1000, values);
        EXPECT_EQ(plan.target, c.target) << c.movestogo;
        EXPECT_EQ(plan.hard, c.hard) << c.movestogo;
    }
}

}  // namespace
