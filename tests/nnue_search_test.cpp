// The learned evaluation inside the search: the move steps keep a thread's accumulators in step
// with its position (for the built-in net and a net of king buckets), and the search's static evaluation reads the net only when the thread has one.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "board/draw.h"
#include "board/fen.h"
#include "eval/evaluate.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "net_shape_support.h"
#include "nnue/active_net.h"
#include "nnue/reference.h"
#include "position_test_helpers.h"
#include "search/move_step.h"
#include "search/param_set.h"
#include "search/static_eval.h"
#include "search/thread.h"
#include "search/tt.h"

namespace {

// A thread record of its own table (the moves' steps prefetch from it).
SearchThread& test_thread() {
    static TransTable table;
    static SearchThread thread;  // too large for the stack
    thread.tt = &table;
    return thread;
}

// The search's reading of the net: the net's score within the evaluation's range (faded toward
// the draw score by the set's fifty-move fade), and the draw score where no side has the men to
// mate.
int expected_score(const SearchThread& t) {
    const int draw = t.eval.draw_score[t.pos.side];
    if (lacks_mating_material(&t.pos)) return draw;
    const int score = std::max(-EVAL_LIMIT, std::min(EVAL_LIMIT, nnue_reference_evaluate(*t.net, &t.pos)));
    return fade_toward_draw(score, draw, t.pos.fifty, t.params->fifty_move_fade);
}

// Walks random lines through the move steps, passes among them, and compares the thread's
// static evaluation with the plain reference at random nodes on the way down and back up.
void walk(SearchThread* t, std::mt19937* random, int depth, int* checks) {
    auto one_in = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(*random) == 0; };
    if (one_in(2)) {
        ASSERT_EQ(static_eval(t), expected_score(*t)) << write_fen(&t->pos).text;
        ++*checks;
    }
    if (depth == 0) return;
    MoveList list;
    gen_legal(&t->pos, &list, 1);
    if (list.count == 0) return;
    for (int branch = 0; branch < 2; branch++) {
        if (one_in(8) && !in_check(&t->pos)) {
            do_null_move(t);
            walk(t, random, depth - 1, checks);
            undo_null_move(t);
        } else {
            const Move move = list.items[std::uniform_int_distribution<int>(0, list.count - 1)(*random)].move;
            do_move(t, move);
            walk(t, random, depth - 1, checks);
            undo_move(t, move);
        }
        if (::testing::Test::HasFatalFailure()) return;
    }
    if (one_in(2)) {
        ASSERT_EQ(static_eval(t), expected_score(*t)) << write_fen(&t->pos).text;
        ++*checks;
    }
}

TEST(LearnedEvalSearch, MoveStepsKeepTheAccumulatorsOfTheLine) {
    ensure_tables();
    const struct {
        const char* fen;
        bool chess960;
    } starts[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", false},
        {"r3k2r/1P6/8/8/3p4/8/4P3/R3K2R w KQkq - 0 1", false},
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", true},
        {"4k3/8/8/8/8/8/2N5/4K3 w - - 0 1", false},  // a lone knight: the draw score
    };
    SearchThread& t = test_thread();
    // The built-in net, and one whose views follow the king (mirrored, eight king buckets).
    const auto bucketed = random_net({512, NnueFeatureSet::MIRRORED_KING8}, 8);
    for (const NetParameters* net : {&nnue_built_in_net(), static_cast<const NetParameters*>(bucketed.get())}) {
        SCOPED_TRACE(nnue_shape_name(net->shape));
        t.net = net;
        t.params = &net_param_set();
        t.eval = EvalContext{};
        t.eval.draw_score[WHITE] = -7;
        t.eval.draw_score[BLACK] = 7;
        std::mt19937 random(3);
        int checks = 0;
        for (const auto& start : starts) {
            ASSERT_TRUE(read_fen(&t.pos, start.fen, start.chess960)) << start.fen;
            for (int round = 0; round < 6; round++) {
                t.line.made = 0;
                nnue_reset(&t.nnue);
                walk(&t, &random, 6, &checks);
                if (HasFatalFailure()) return;
                EXPECT_EQ(t.nnue.top, 0);
                EXPECT_EQ(t.line.made, 0);
            }
        }
        EXPECT_GT(checks, 500);
    }
    t.net = nullptr;
    t.params = &hand_param_set();
}

TEST(LearnedEvalSearch, WithoutANetTheSearchEvaluatesByHand) {
    ensure_tables();
    SearchThread& t = test_thread();
    t.net = nullptr;
    t.eval = EvalContext{};
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                            "4k3/8/8/8/8/8/2N5/4K3 w - - 0 1", "8/8/4k3/8/2R5/8/8/4K3 b - - 0 1"}) {
        ASSERT_TRUE(read_fen(&t.pos, fen, false)) << fen;
        EXPECT_EQ(static_eval(&t), evaluate(&t.pos)) << fen;
    }
}

}  // namespace
