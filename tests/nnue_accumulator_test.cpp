// The learned evaluation's incremental accumulators and vectorised output against the plain
// reference, for a net of every shape the engine runs: after every kind of move (king moves into
// another view among them), on random walks through standard and Chess960 positions.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "board/fen.h"
#include "board/makemove.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "net_shape_support.h"
#include "nnue/accumulator.h"
#include "nnue/evaluate.h"
#include "nnue/features.h"
#include "nnue/output.h"
#include "nnue/reference.h"
#include "uci/uci.h"

namespace {

// The kinds of move a walk must have made for it to prove anything.
enum MoveKind {
    QUIET,
    CAPTURE,
    EN_PASSANT,
    PROMOTION,
    CAPTURE_PROMOTION,
    CASTLING,
    NULL_MOVE,
    KING_INTO_ANOTHER_VIEW,  // a king move (castling too) that changes its side's view
    KIND_COUNT
};
const char* const KIND_NAMES[KIND_COUNT] = {"quiet",    "capture", "en passant", "promotion", "capture-promotion",
                                            "castling", "null",    "king into another view"};

MoveKind kind_of(Move move) {
    if (move & MOVE_CASTLE) return CASTLING;
    if (move & MOVE_EN_PASSANT) return EN_PASSANT;
    if (move & MOVE_PROMOTION) return move_captured(move) ? CAPTURE_PROMOTION : PROMOTION;
    return move_captured(move) ? CAPTURE : QUIET;
}

bool king_changes_view(NnueFeatureSet set, const MoveChange& change) {
    for (int i = 0; i < change.count; i++) {
        const ManChange& man = change.men[i];
        if (man.type == KING && nnue_king_move_changes_view(set, man.colour, man.from, man.to)) return true;
    }
    return false;
}

class AccumulatorWalk {
public:
    AccumulatorWalk(const NetParameters& net, uint32_t seed) : net_(net), random_(seed) {
        stack_ = std::make_unique<NnueStack>();
    }

    // Walks random lines from pos to `depth` plies, evaluating at random nodes (so that chains of
    // uncomputed entries of every length form) and checking every evaluation and every computed
    // accumulator against a refresh from scratch.
    void walk(Position* pos, int depth) {
        nnue_reset(stack_.get());
        descend(pos, depth);
        EXPECT_EQ(stack_->top, 0);
    }

    int kinds[KIND_COUNT] = {};
    int checks = 0;

private:
    void check(const Position* pos) {
        const int incremental = nnue_evaluate(net_, stack_.get(), pos);
        ASSERT_EQ(incremental, nnue_reference_evaluate(net_, pos)) << write_fen(pos).text;
        auto fresh = std::make_unique<NnueEntry>();
        nnue_refresh(net_, fresh.get(), pos);
        const NnueEntry& top = stack_->entries[stack_->top];
        for (int view = WHITE; view <= BLACK; view++)
            ASSERT_EQ(std::memcmp(fresh->values[view], top.values[view], sizeof(int16_t) * size_t(net_.shape.hidden)), 0)
                << write_fen(pos).text << " view " << view;
        checks++;
    }

    void descend(Position* pos, int depth) {
        if (std::uniform_int_distribution<int>(0, 2)(random_) == 0) check(pos);
        if (depth == 0) return;
        MoveList list;
        gen_legal(pos, &list, 1);
        const int branches = std::uniform_int_distribution<int>(1, 2)(random_);
        for (int b = 0; b < branches && list.count > 0; b++) {
            if (std::uniform_int_distribution<int>(0, 9)(random_) == 0 && !in_check(pos)) {
                NullUndo undo;
                nnue_push_null(stack_.get());
                make_null_move(pos, &undo);
                kinds[NULL_MOVE]++;
                descend(pos, depth - 1);
                unmake_null_move(pos, &undo);
                nnue_pop(stack_.get());
                continue;
            }
            const Move move = pick(list);
            UndoRecord undo;
            MoveChange* change = nnue_push(stack_.get());
            make_move(pos, &undo, move, change);
            kinds[kind_of(move)]++;
            if (king_changes_view(net_.shape.features, *change)) kinds[KING_INTO_ANOTHER_VIEW]++;
            descend(pos, depth - 1);
            unmake_move(pos, &undo);
            nnue_pop(stack_.get());
        }
        if (std::uniform_int_distribution<int>(0, 1)(random_) == 0) check(pos);
    }

    // A random move, with the rarer kinds and king moves preferred so that every kind is met.
    Move pick(const MoveList& list) {
        for (int i = 0; i < list.count; i++) {
            const Move move = list.items[i].move;
            const bool rare = kind_of(move) != QUIET && kind_of(move) != CAPTURE;
            if ((rare || move_piece(move) == KING) && std::uniform_int_distribution<int>(0, 2)(random_) == 0) return move;
        }
        return list.items[std::uniform_int_distribution<int>(0, list.count - 1)(random_)].move;
    }

    const NetParameters& net_;
    std::mt19937 random_;
    std::unique_ptr<NnueStack> stack_;
};

class NnueAccumulatorShape : public ::testing::TestWithParam<NetShape> {};

TEST_P(NnueAccumulatorShape, IncrementalEqualsRefreshAfterEveryKindOfMove) {
    build_static_tables();
    const NetShape shape = GetParam();
    const auto net = random_net(shape, 11);
    const struct {
        const char* fen;
        bool chess960;
    } starts[] = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", false},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", false},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", false},
        {"8/2p2p2/3k4/1p6/4P3/4K3/6P1/8 w - - 0 1", false},  // kings in the open, on the files' middle
        {"n1rkr3/1P4p1/8/2pP4/8/8/p5P1/N1RKR3 w ECec c6 0 1", true},
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", true},
        {"2r1kr2/8/8/8/8/8/8/2R1KR2 w CFcf - 0 1", true},
    };
    int kinds[KIND_COUNT] = {};
    int checks = 0;
    uint32_t seed = 1;
    for (const auto& start : starts) {
        Position pos;
        ASSERT_TRUE(read_fen(&pos, start.fen, start.chess960)) << start.fen;
        for (int walk = 0; walk < 10; walk++) {
            AccumulatorWalk walker(*net, seed++);
            walker.walk(&pos, 8);
            if (::testing::Test::HasFatalFailure()) return;
            for (int k = 0; k < KIND_COUNT; k++) kinds[k] += walker.kinds[k];
            checks += walker.checks;
        }
    }
    // Only a set whose view follows the king has king moves into another view.
    const bool views_move = nnue_views_follow_king(shape.features);
    for (int k = 0; k < KIND_COUNT; k++) {
        if (k == KING_INTO_ANOTHER_VIEW && !views_move)
            EXPECT_EQ(kinds[k], 0) << "a king move changed a view of the plain set";
        else
            EXPECT_GT(kinds[k], 0) << "no " << KIND_NAMES[k] << " move was walked";
    }
    EXPECT_GT(checks, 1000);
}

INSTANTIATE_TEST_SUITE_P(EveryShape, NnueAccumulatorShape, ::testing::ValuesIn(every_net_shape()),
                         [](const ::testing::TestParamInfo<NetShape>& info) { return shape_label(info.param); });

// The vectorised output sum equals the plain one, for every hidden size, for accumulators across
// the whole 16-bit range (negative, inside [0, QA], beyond QA) and output weights at their limits.
TEST(NnueAccumulator, VectorisedOutputSumIsExact) {
    std::mt19937 random(5);
    alignas(64) int16_t acc[NNUE_MAX_HIDDEN];
    alignas(64) int16_t weights[NNUE_MAX_HIDDEN];
    for (int hidden : NNUE_HIDDEN_SIZES) {
        for (int round = 0; round < 200; round++) {
            std::uniform_int_distribution<int> value(round % 2 ? -32768 : -50, round % 2 ? 32767 : NNUE_QA + 50);
            for (int i = 0; i < hidden; i++) {
                acc[i] = int16_t(value(random));
                weights[i] = int16_t(round % 3 == 0 ? (i % 2 ? NNUE_OUTPUT_WEIGHT_MAX : -NNUE_OUTPUT_WEIGHT_MAX)
                                                     : std::uniform_int_distribution<int>(-127, 127)(random));
            }
            int64_t plain = 0;
            for (int i = 0; i < hidden; i++) {
                const int64_t v = acc[i] < 0 ? 0 : acc[i] > NNUE_QA ? NNUE_QA : acc[i];
                plain += v * v * weights[i];
            }
            ASSERT_EQ(nnue_screlu_dot(acc, weights, hidden), plain) << hidden << " hidden, round " << round;
        }
        // Every activation at the top and every weight at the limit: the largest sum there is,
        // beyond 32 bits for the larger layers.
        for (int i = 0; i < hidden; i++) {
            acc[i] = NNUE_QA;
            weights[i] = NNUE_OUTPUT_WEIGHT_MAX;
        }
        EXPECT_EQ(nnue_screlu_dot(acc, weights, hidden), int64_t(NNUE_QA) * NNUE_QA * NNUE_OUTPUT_WEIGHT_MAX * hidden)
            << hidden << " hidden";
    }
}

}  // namespace
