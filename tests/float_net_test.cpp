// The trainer's float net: its gradient against finite differences, the sparse columns of the
// gradient, and the side to move's view of a mirrored position.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/fen.h"
#include "float_net_support.h"
#include "learn/float_net.h"
#include "uci/uci.h"

namespace {

// Order matters: the gradient test takes its candidate columns and output bucket from the first
// entry, and the mirror test flips the side to move of the second.
const struct {
    const char* fen;
    int score;   // the side to move's view
    int result;  // 0 lost .. 2 won, the side to move's view
} SAMPLES[] = {
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", -30, 1},
    {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1BBPPP/R2QK2R w KQ - 0 8", 45, 2},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", -120, 0},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1", 250, 2},
};

// The tables are built before any FEN is read. A refused FEN is reported with EXPECT because
// gtest's ASSERT macros need a function returning void.
std::vector<TrainingPosition> sample_positions() {
    build_static_tables();
    std::vector<TrainingPosition> positions;
    for (const auto& s : SAMPLES) {
        Position pos;
        EXPECT_TRUE(read_fen(&pos, s.fen)) << s.fen;
        positions.push_back(pack_training_position(&pos, s.score, s.result));
    }
    return positions;
}

// Dividing by the number of positions matches the factor passed to add_gradient, so differences of
// this value compare directly with the gradient. The list must not be empty.
double mean_loss(const FloatNet& net, const std::vector<TrainingPosition>& positions, const LossSettings& loss) {
    return sum_of_losses(net, positions.data(), positions.size(), loss) / double(positions.size());
}

// For the default shape and nets whose views follow the king.
TEST(FloatNet, GradientMatchesFiniteDifferences) {
    const std::vector<TrainingPosition> positions = sample_positions();
    const NetShape shapes[] = {NNUE_DEFAULT_SHAPE, {384, NnueFeatureSet::MIRRORED_KING4}, {512, NnueFeatureSet::MIRRORED_KING8}};
    for (const NetShape shape : shapes) {
    SCOPED_TRACE(nnue_shape_name(shape));
    const FloatLayout layout(shape);
    const size_t hidden = size_t(shape.hidden);
    PositionFeatures first;
    position_features(positions[0], shape.features, &first);
    const size_t bucket = size_t(first.bucket);
    // The last two entries of the table below use output weight 40 and output bias 0, both of
    // bucket 0, and expect a gradient of exactly zero. A sample in that bucket would break them.
    ASSERT_NE(bucket, 0u) << "bucket 0 must stay unused by the samples";
    // A pawn can't stand on the first rank, so no sample reads this column and its weights must
    // get no gradient.
    const int pawn_on_a1 = nnue_feature(nnue_view(shape.features, WHITE, E1), WHITE, WHITE, PAWN, A1);
    // Each kind of parameter is a set of the net's parameters; the first in it whose gradient is
    // clearly measurable is compared (a set of one for the parameters no sample reads).
    const auto units_of = [&](size_t start) {
        std::vector<size_t> units;
        for (size_t i = 0; i < hidden; i++) units.push_back(start + i);
        return units;
    };
    // A feature's column is a run of hidden weights: with 384 hidden units, feature 3 starts 1152
    // after the first feature weight. The candidates are the columns of all men in the first
    // sample, seen from one side.
    const auto columns_of = [&](const uint16_t* features) {
        std::vector<size_t> units;
        for (int n = 0; n < first.count; n++)
            for (size_t i = 0; i < hidden; i++) units.push_back(layout.feature_weights + size_t(features[n]) * hidden + i);
        return units;
    };
    // Each bucket owns 2 * hidden output weights, the side to move's half first. With 384 hidden
    // units, bucket 2 starts at offset 1536 and its other half at 1920.
    const struct {
        const char* kind;
        std::vector<size_t> candidates;
        bool zero;  // a parameter no sample reads: its gradient is exactly zero
    } parameters[] = {
        {"feature weight, side to move's view", columns_of(first.us), false},
        {"feature weight, other side's view", columns_of(first.them), false},
        {"feature weight of a white pawn on a1", {layout.feature_weights + size_t(pawn_on_a1) * hidden + 8}, true},
        {"accumulator bias", units_of(layout.feature_bias), false},
        {"output weight, side to move's half", units_of(layout.output_weights + bucket * 2 * hidden), false},
        {"output weight, other side's half", units_of(layout.output_weights + bucket * 2 * hidden + hidden), false},
        {"output bias", {layout.output_bias + bucket}, false},
        {"output weight of an unused bucket", {layout.output_weights + 40}, true},
        {"output bias of an unused bucket", {layout.output_bias + 0}, true},
    };
    // The first number is the share of the score in the target, so the last setting leaves the
    // game results out.
    const LossSettings losses[] = {{0.75, 400.0, 2.0}, {0.5, 300.0, 2.6}, {1.0, 400.0, 2.0}};
    constexpr double STEP = 1e-3;
    // The allowed gap grows with the gradient: for a numeric value of 1e-3 it is 2e-5 + 2e-6 =
    // 2.2e-5. The absolute part alone would let two tiny values agree, hence the separate
    // MEASURABLE floor.
    constexpr double RELATIVE_TOLERANCE = 0.02, ABSOLUTE_TOLERANCE = 2e-6, MEASURABLE = 1e-4;
    constexpr double CLEARLY_MEASURABLE = 10 * MEASURABLE;
    for (const LossSettings& loss : losses) {
        FloatNet net = spread_net(5, shape);
        FloatArray gradient(layout.size, 0.0f);
        // The factor, 1/4 for the four samples, makes this the gradient of the mean loss. The
        // returned sum is not scaled by it, so the check below divides by the count itself.
        const double sum = add_gradient(net, positions.data(), positions.size(), loss, 1.0f / float(positions.size()),
                                        gradient.data());
        EXPECT_NEAR(sum / double(positions.size()), mean_loss(net, positions, loss), 1e-9);
        for (const auto& p : parameters) {
            // If no candidate passes the threshold, the first one is kept, and the check on the
            // numeric gradient then reports a set too flat to measure.
            size_t index = p.candidates.front();
            for (size_t i : p.candidates) {
                if (std::abs(gradient[i]) > CLEARLY_MEASURABLE) {
                    index = i;
                    break;
                }
            }
            const float kept = net.values[index];
            net.values[index] = float(kept + STEP);
            const double up = mean_loss(net, positions, loss);
            net.values[index] = float(kept - STEP);
            const double down = mean_loss(net, positions, loss);
            // Putting back the saved float, rather than undoing the step by arithmetic, restores
            // the parameter exactly, so the next one is measured on the same net.
            net.values[index] = kept;
            const double numeric = (up - down) / (2 * STEP);
            const double analytic = gradient[index];
            // Exact equality holds here because a parameter nobody reads leaves both loss
            // computations identical, so their difference is exactly zero.
            if (p.zero) {
                EXPECT_EQ(analytic, 0.0) << p.kind;
                EXPECT_EQ(numeric, 0.0) << p.kind;
                continue;
            }
            EXPECT_GT(std::abs(numeric), MEASURABLE) << p.kind << ": pick a parameter with a gradient to measure";
            EXPECT_NEAR(analytic, numeric, RELATIVE_TOLERANCE * std::abs(numeric) + ABSOLUTE_TOLERANCE)
                << p.kind << " (power " << loss.power << ")";
        }
    }
    }
}

// The position seen from the other side: every man's square flipped vertically and its colour
// swapped, the other side to move; the score and result of the side to move stay.
TrainingPosition mirrored(const TrainingPosition& packed) {
    // Goes through a FEN so that the flipped position is built by the ordinary reader. The ranks
    // are written from the eighth down, as FEN orders them.
    Position pos;
    EXPECT_TRUE(unpack_training_position(packed, &pos));
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            // Exclusive-or with 56 flips the rank and keeps the file: the man written on e7 (52)
            // is read from e2 (12).
            const int from = make_square(file, rank) ^ 56;
            if (pos.board[from] == EMPTY) {
                empty++;
                continue;
            }
            if (empty) fen += char('0' + empty);
            empty = 0;
            // A black man becomes white and so gets a capital letter. The letters are indexed by
            // piece type, with a placeholder at index 0.
            const bool white_after = (pos.colors[BLACK] >> from) & 1;
            fen += char((white_after ? "?PNBRQK" : "?pnbrqk")[pos.board[from]]);
        }
        if (empty) fen += char('0' + empty);
        if (rank) fen += '/';
    }
    // Castling rights and the en passant square are dropped, though some samples have castling
    // rights. The test's comparison therefore needs an output that doesn't depend on them.
    fen += pos.side == WHITE ? " b - - 0 1" : " w - - 0 1";
    Position flipped;
    EXPECT_TRUE(read_fen(&flipped, fen.c_str())) << fen;
    return pack_training_position(&flipped, packed.score, packed.result);
}

TEST(FloatNet, AMirroredPositionGetsTheSameOutput) {
    for (NnueFeatureSet set : NNUE_FEATURE_SETS) {
    SCOPED_TRACE(nnue_feature_set_info(set).name);
    const FloatNet net = spread_net(9, {256, set});
    const std::vector<TrainingPosition> positions = sample_positions();
    for (const TrainingPosition& p : positions) {
        const TrainingPosition flipped = mirrored(p);
        ASSERT_NE(flipped.side, p.side);
        const float out = float_net_output(net, p);
        EXPECT_GT(std::abs(out), 0.01f) << "an output of zero would hide a flip";
        // A small tolerance leaves room for float rounding, while the targets below must match
        // exactly, since both positions carry the same score and result.
        EXPECT_NEAR(float_net_output(net, flipped), out, 1e-5f);
        EXPECT_EQ(training_target(flipped, LossSettings{}), training_target(p, LossSettings{}));
    }
    // The side to move matters: the same board with the other side to move scores otherwise.
    TrainingPosition other = positions[1];
    other.side ^= 1;
    EXPECT_GT(std::abs(float_net_output(net, other) - float_net_output(net, positions[1])), 1e-3f);
    }
}

// The target is weight * sigmoid(score / scale) + (1 - weight) * result / 2. At score 400 the
// sigmoid is about 0.731, so weight 0.75 gives about 0.548 for a loss and 0.798 for a win. A draw
// at score 0 gives 0.5 at any weight, as both parts are one half.
TEST(FloatNet, TargetBlendsScoreAndResult) {
    TrainingPosition p{};
    p.score = 400;
    p.result = 0;
    const double score_part = 1.0 / (1.0 + std::exp(-1.0));  // sigmoid(400 / 400)
    EXPECT_NEAR(training_target(p, LossSettings{1.0, 400.0, 2.0}), score_part, 1e-12);
    EXPECT_NEAR(training_target(p, LossSettings{0.0, 400.0, 2.0}), 0.0, 1e-12);
    EXPECT_NEAR(training_target(p, LossSettings{0.75, 400.0, 2.0}), 0.75 * score_part, 1e-12);
    p.result = 2;
    EXPECT_NEAR(training_target(p, LossSettings{0.75, 400.0, 2.0}), 0.75 * score_part + 0.25, 1e-12);
    p.result = 1;
    p.score = 0;
    EXPECT_NEAR(training_target(p, LossSettings{0.3, 400.0, 2.0}), 0.5, 1e-12);
}

}  // namespace
