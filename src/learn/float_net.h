// The learned evaluation's net in floating point, as the trainer holds it: the shape of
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
#include <new>
#include <vector>

#include "learn/training_set.h"
#include "nnue/architecture.h"

// Every parameter in one array, in this order: feature weights (NNUE_INPUTS columns of
// NNUE_HIDDEN), accumulator biases, output weights (per bucket the side to move's half, then the
// other side's), output biases. Gradients and optimizer moments use the same layout.
constexpr size_t FLOAT_FEATURE_WEIGHTS = 0;
constexpr size_t FLOAT_FEATURE_BIAS = FLOAT_FEATURE_WEIGHTS + size_t(NNUE_INPUTS) * NNUE_HIDDEN;
constexpr size_t FLOAT_OUTPUT_WEIGHTS = FLOAT_FEATURE_BIAS + NNUE_HIDDEN;
constexpr size_t FLOAT_OUTPUT_BIAS = FLOAT_OUTPUT_WEIGHTS + size_t(NNUE_OUTPUT_BUCKETS) * 2 * NNUE_HIDDEN;
constexpr size_t FLOAT_NET_SIZE = FLOAT_OUTPUT_BIAS + NNUE_OUTPUT_BUCKETS;

// Cache-line aligned storage, so that the loops over NNUE_HIDDEN floats run on whole vectors.
constexpr size_t FLOAT_ALIGNMENT = 64;
template <typename T>
struct AlignedAllocator {
    using value_type = T;
    AlignedAllocator() = default;
    template <typename U>
    AlignedAllocator(const AlignedAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(FLOAT_ALIGNMENT))); }
    void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t(FLOAT_ALIGNMENT)); }
    bool operator==(const AlignedAllocator&) const { return true; }
};
using FloatArray = std::vector<float, AlignedAllocator<float>>;

// The half-width of the uniform start of feature weights and of output weights.
constexpr float FLOAT_INIT_FEATURE_RANGE = 0.036f;  // about 1 / sqrt(NNUE_INPUTS)
constexpr float FLOAT_INIT_OUTPUT_RANGE = 0.044f;   // about 1 / sqrt(2 * NNUE_HIDDEN)

struct FloatNet {
    FloatArray values = FloatArray(FLOAT_NET_SIZE, 0.0f);

    float* feature_column(int feature) { return values.data() + FLOAT_FEATURE_WEIGHTS + size_t(feature) * NNUE_HIDDEN; }
    const float* feature_column(int feature) const {
        return values.data() + FLOAT_FEATURE_WEIGHTS + size_t(feature) * NNUE_HIDDEN;
    }
    float* feature_bias() { return values.data() + FLOAT_FEATURE_BIAS; }
    const float* feature_bias() const { return values.data() + FLOAT_FEATURE_BIAS; }
    // The 2 * NNUE_HIDDEN output weights of a bucket: the side to move's half, then the other's.
    float* output_weights(int bucket) { return values.data() + FLOAT_OUTPUT_WEIGHTS + size_t(bucket) * 2 * NNUE_HIDDEN; }
    const float* output_weights(int bucket) const {
        return values.data() + FLOAT_OUTPUT_WEIGHTS + size_t(bucket) * 2 * NNUE_HIDDEN;
    }
    float& output_bias(int bucket) { return values[FLOAT_OUTPUT_BIAS + size_t(bucket)]; }
    float output_bias(int bucket) const { return values[FLOAT_OUTPUT_BIAS + size_t(bucket)]; }
};

// A fresh net, the same for a seed: feature and output weights uniform within their
// FLOAT_INIT_*_RANGE, biases zero.
void init_float_net(FloatNet* net, uint64_t seed);

// The inputs of a packed position: its men's features in the side to move's view and in the
// other side's, and its output bucket.
struct PositionFeatures {
    int count;
    uint16_t us[TRAIN_MAX_MEN];
    uint16_t them[TRAIN_MAX_MEN];
    int bucket;
};
void position_features(const TrainingPosition& packed, PositionFeatures* features);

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
// (FLOAT_NET_SIZE floats, the layout of the net); returns the sum of the losses.
double add_gradient(const FloatNet& net, const TrainingPosition* positions, size_t count, const LossSettings& loss,
                    float scale, float* gradient);
