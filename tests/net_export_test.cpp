// Exporting the trainer's float net: the written net loads and the engine's evaluation of it
// agrees with the float net within rounding; the bucket offsets of rounding are taken out; and
// the export check catches the faults it exists for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/bitboard.h"
#include "float_net_support.h"
#include "learn/net_export.h"
#include "net_shape_support.h"
#include "nnue/reference.h"

namespace {

constexpr uint64_t POSITIONS_SEED = 17;
constexpr int GAMES = 12, PLIES = 120;

// For a net of every shape: written, read back with its shape, and evaluated by the engine.
TEST(NetExport, TheWrittenNetLoadsAndAgreesWithTheFloatNet) {
    const std::vector<TrainingPosition> positions = random_game_positions(POSITIONS_SEED, GAMES, PLIES);
    for (const NetShape shape : every_net_shape()) {
        SCOPED_TRACE(nnue_shape_name(shape));
        const FloatNet net = spread_net(2, shape);
        auto quantised = std::make_unique<NetParameters>();
        quantise_net(net, quantised.get());
        EXPECT_TRUE(quantised->shape == shape);
        correct_output_bias(net, positions, quantised.get());

        const std::string bytes = nnue_write(*quantised);
        auto loaded = std::make_unique<NetParameters>();
        std::string error;
        ASSERT_TRUE(nnue_read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), loaded.get(), &error)) << error;
        ASSERT_TRUE(loaded->shape == shape);
        FloatNet back;
        dequantise_net(*loaded, &back);
        EXPECT_TRUE(back.shape() == shape);

        const ExportCheck check = check_export(net, *loaded, positions, positions.size());
        EXPECT_EQ(check.positions, positions.size());
        EXPECT_GT(check.mean_evaluation, 100.0) << "a net of tiny outputs would hide the faults the check looks for";
        // The engine's evaluation is the float one of the same parameters but for its integer divisions.
        EXPECT_LE(check.exact.max, 1.05);
        EXPECT_TRUE(check.exact_passed()) << check.exact.mean;
        EXPECT_TRUE(check.rounding_passed()) << check.rounding.mean << " > " << check.rounding_tolerance();
        EXPECT_LT(check.rounding.mean, 0.05 * check.mean_evaluation);
    }
}

// The mean difference, per bucket, between the float net and the engine's evaluation of the
// quantised net over the positions; buckets with fewer than MIN_BUCKET_POSITIONS are left at zero.
constexpr int MIN_BUCKET_POSITIONS = 20;
std::vector<double> bucket_offsets(const FloatNet& net, const NetParameters& quantised,
                                   const std::vector<TrainingPosition>& positions) {
    std::vector<double> offset(NNUE_OUTPUT_BUCKETS, 0.0);
    std::vector<int> count(NNUE_OUTPUT_BUCKETS, 0);
    for (const TrainingPosition& p : positions) {
        Position pos;
        EXPECT_TRUE(unpack_training_position(p, &pos));
        const int bucket = nnue_output_bucket(popcount(p.occupied));
        offset[size_t(bucket)] += double(float_net_output(net, p)) * NNUE_SCALE - nnue_reference_evaluate(quantised, &pos);
        count[size_t(bucket)]++;
    }
    for (size_t bucket = 0; bucket < offset.size(); bucket++)
        offset[bucket] = count[bucket] >= MIN_BUCKET_POSITIONS ? offset[bucket] / count[bucket] : 0.0;
    return offset;
}

// After the correction, the float net and the engine's evaluation agree on average in every bucket
// of the positions the correction measured, but for the truncation of the engine's last division.
TEST(NetExport, OutputBiasCorrectionTakesOutEachBucketsOffset) {
    const FloatNet net = spread_net(4);
    const std::vector<TrainingPosition> positions = random_game_positions(POSITIONS_SEED, GAMES, PLIES);
    auto quantised = std::make_unique<NetParameters>();
    quantise_net(net, quantised.get());
    const std::vector<double> before = bucket_offsets(net, *quantised, positions);
    correct_output_bias(net, positions, quantised.get());
    const std::vector<double> after = bucket_offsets(net, *quantised, positions);
    int measured = 0;
    double largest = 0.0;
    for (int bucket = 0; bucket < NNUE_OUTPUT_BUCKETS; bucket++) {
        if (before[size_t(bucket)] == 0.0) continue;
        measured++;
        largest = std::max(largest, std::abs(before[size_t(bucket)]));
        EXPECT_NEAR(after[size_t(bucket)], 0.0, 0.25) << "bucket " << bucket << ", before " << before[size_t(bucket)];
    }
    EXPECT_GE(measured, 3);
    EXPECT_GT(largest, 1.0) << "the rounding of this net leaves an offset to take out";
}

// Exports gone wrong in the ways a trainer goes wrong: the engine's evaluation of each is far from
// the trained net's. (The exact check compares the engine with the float form of the same spoiled
// parameters, so it agrees: it guards the float net's own code, which the first test holds to it.)
TEST(NetExport, TheCheckCatchesAFlippedSignViewOrScale) {
    const FloatNet net = spread_net(6);
    const std::vector<TrainingPosition> positions = random_game_positions(POSITIONS_SEED, GAMES / 2, PLIES);
    const struct {
        const char* fault;
        void (*spoil)(NetParameters*);
    } cases[] = {
        {"output weights of the wrong sign",
         [](NetParameters* q) {
             for (int16_t& w : q->output_weights) w = int16_t(-w);
         }},
        {"the two views swapped",
         [](NetParameters* q) {
             const int hidden = q->shape.hidden;
             for (int bucket = 0; bucket < NNUE_OUTPUT_BUCKETS; bucket++) {
                 int16_t* weights = q->bucket_weights(bucket);
                 std::swap_ranges(weights, weights + hidden, weights + hidden);
             }
         }},
        {"output weights scaled by QA rather than QB",
         [](NetParameters* q) {
             for (int16_t& w : q->output_weights) w = int16_t(std::clamp(w * NNUE_QA / NNUE_QB, -32767, 32767));
         }},
        {"the buckets in reverse order",
         [](NetParameters* q) {
             const int per_bucket = 2 * q->shape.hidden;
             for (int bucket = 0; bucket < NNUE_OUTPUT_BUCKETS / 2; bucket++)
                 std::swap_ranges(q->bucket_weights(bucket), q->bucket_weights(bucket) + per_bucket,
                                  q->bucket_weights(NNUE_OUTPUT_BUCKETS - 1 - bucket));
         }},
    };
    for (const auto& c : cases) {
        auto quantised = std::make_unique<NetParameters>();
        quantise_net(net, quantised.get());
        c.spoil(quantised.get());
        const ExportCheck check = check_export(net, *quantised, positions);
        EXPECT_TRUE(check.exact_passed()) << c.fault;
        EXPECT_FALSE(check.rounding_passed()) << c.fault << ": mean difference " << check.rounding.mean;
        EXPECT_FALSE(check.passed()) << c.fault;
    }
}

}  // namespace
