// The learned evaluation's net in floating point, as the trainer holds it: a shape of
// nnue/architecture.h with every parameter a float, so that quantising it (nnue/net_file.h) gives
// the net the engine runs. Its output is the reference evaluation before quantisation:
//
//   acc_view = bias + the feature columns of the men on the board, in the view's features
//   out      = sum clamp(acc_us, 0, 1)^2 * w[bucket][0..H) + sum clamp(acc_them, 0, 1)^2 * w[bucket][H..2H)
//              + b[bucket], "us" the side to move; out * NNUE_SCALE is the evaluation in centipawns.
//
// The loss of a position compares sigmoid(out * NNUE_SCALE / K) with a blend of the search's
// score and the game's result; the gradient reads and writes only the feature columns of the
// men on the board.
#pragma once

#include <cstddef>
#include <cstdint>

#include "learn/training_set.h"
#include "nnue/architecture.h"
#include "util/aligned_vector.h"

// Every parameter in one array, in this order: feature weights (inputs columns of `hidden`),
// accumulator biases, output weights (per bucket the side to move's half, then the other side's),
// output biases. Gradients and optimizer moments use the same layout; FloatLayout says where each
// part of a shape's array starts.
struct FloatLayout {
    NetShape shape;
    size_t feature_weights;
    size_t feature_bias;
    size_t output_weights;
    size_t output_bias;
    size_t size;  // floats in all

    explicit constexpr FloatLayout(NetShape net_shape)
        : shape(net_shape),
          feature_weights(0),
          feature_bias(feature_weights + size_t(nnue_inputs(net_shape.features)) * size_t(net_shape.hidden)),
          output_weights(feature_bias + size_t(net_shape.hidden)),
          output_bias(output_weights + size_t(NNUE_OUTPUT_BUCKETS) * 2 * size_t(net_shape.hidden)),
          size(output_bias + NNUE_OUTPUT_BUCKETS) {}
};

// Cache-line aligned storage, so that the loops over the hidden units run on whole vectors.
constexpr size_t FLOAT_ALIGNMENT = CACHE_LINE_BYTES;
using FloatArray = AlignedVector<float>;

// The half-width of the uniform start of feature weights, and of the output weights of a hidden
// layer of 256 (for H units, this times sqrt(256 / H)).
constexpr float FLOAT_INIT_FEATURE_RANGE = 0.036f;  // about 1 / sqrt(768)
constexpr float FLOAT_INIT_OUTPUT_RANGE = 0.044f;   // about 1 / sqrt(2 * 256)
constexpr int FLOAT_INIT_OUTPUT_HIDDEN = 256;

struct FloatNet {
    FloatLayout layout;
    FloatArray values;

    // A net of the shape whose every parameter is zero.
    explicit FloatNet(NetShape shape = NNUE_DEFAULT_SHAPE) : layout(shape), values(layout.size, 0.0f) {}

    const NetShape& shape() const { return layout.shape; }
    int hidden() const { return layout.shape.hidden; }
    float* feature_column(int feature) { return values.data() + layout.feature_weights + size_t(feature) * size_t(hidden()); }
    const float* feature_column(int feature) const {
        return values.data() + layout.feature_weights + size_t(feature) * size_t(hidden());
    }
    float* feature_bias() { return values.data() + layout.feature_bias; }
    const float* feature_bias() const { return values.data() + layout.feature_bias; }
    // The 2 * hidden output weights of a bucket: the side to move's half, then the other's.
    float* output_weights(int bucket) { return values.data() + layout.output_weights + size_t(bucket) * 2 * size_t(hidden()); }
    const float* output_weights(int bucket) const {
        return values.data() + layout.output_weights + size_t(bucket) * 2 * size_t(hidden());
    }
    float& output_bias(int bucket) { return values[layout.output_bias + size_t(bucket)]; }
    float output_bias(int bucket) const { return values[layout.output_bias + size_t(bucket)]; }
};

// A fresh net of the net's shape, the same for a seed: feature and output weights uniform within
// their FLOAT_INIT_*_RANGE, biases zero.
void init_float_net(FloatNet* net, uint64_t seed);

// The inputs of a packed position in a net of the feature set: its men's features in the side to
// move's view and in the other side's, and its output bucket.
struct PositionFeatures {
    int count;
    uint16_t us[TRAIN_MAX_MEN];
    uint16_t them[TRAIN_MAX_MEN];
    int bucket;
};
void position_features(const TrainingPosition& packed, NnueFeatureSet set, PositionFeatures* features);

// The net's output for a position (its evaluation in centipawns divided by NNUE_SCALE).
float float_net_output(const FloatNet& net, const TrainingPosition& packed);

// What a position's loss compares: target = lambda * sigmoid(score / k) + (1 - lambda) * result,
// loss = |sigmoid(out * NNUE_SCALE / k) - target| ^ power.
struct LossSettings {
    double lambda = 0.75;
    double k = 400.0;
    double power = 2.0;
};

// The target of a position, in [0, 1].
double training_target(const TrainingPosition& packed, const LossSettings& loss);

// The sum of the losses of positions[0..count).
double sum_of_losses(const FloatNet& net, const TrainingPosition* positions, size_t count, const LossSettings& loss);

// Adds scale times the gradient of the sum of the losses of positions[0..count) to gradient
// (net.layout.size floats, the layout of the net); returns the sum of the losses.
double add_gradient(const FloatNet& net, const TrainingPosition* positions, size_t count, const LossSettings& loss,
                    float scale, float* gradient);
