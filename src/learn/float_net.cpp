/*
 * Evaluates a floating-point net on packed training positions and works out the loss and its
 * gradient by hand-written backpropagation. position_features turns a position into feature
 * indices and an output bucket, forward sums the matching columns into two accumulators and takes
 * the output, and loss_of gives the loss with its slope by that output. add_gradient then carries
 * the slope back into an array laid out like the net's own values, while sum_of_losses stops at
 * the loss. Nothing is kept between calls, and only init_float_net writes to a net.
 */
#include "learn/float_net.h"

#include <algorithm>
#include <cmath>

#include "board/bitboard.h"
#include "util/random.h"

namespace {

constexpr uint64_t INIT_STREAM = 0x696e6974;  // the start's own stream of the seed
constexpr double TWO_TO_64 = 18446744073709551616.0;
// Independent partial sums of the output's dot products, so that they run as vector lanes.
constexpr int OUTPUT_LANES = 16;
static_assert(NNUE_HIDDEN_SIZES[0] % OUTPUT_LANES == 0, "the hidden layer splits into whole lanes");
// Hidden units summed at once when a position's columns are added up: eight vectors of sixteen.
constexpr int VECTOR_FLOATS = 16;
constexpr int ACCUMULATE_VECTORS = 8;
constexpr int ACCUMULATE_BLOCK = ACCUMULATE_VECTORS * VECTOR_FLOATS;
// accumulate and output_of have no loop for a remainder, so a width that is not a multiple of 128
// would make them run past the last hidden unit. A width of 256, for example, is two blocks of
// eight vectors.
constexpr bool whole_blocks() {
    for (int hidden : NNUE_HIDDEN_SIZES)
        if (hidden % ACCUMULATE_BLOCK != 0 || hidden % OUTPUT_LANES != 0) return false;
    return true;
}
static_assert(whole_blocks(), "every hidden layer splits into whole blocks and lanes");

float screlu(float x) {
    const float a = std::min(std::max(x, 0.0f), 1.0f);
    return a * a;
}

// The derivative of screlu: 2x inside (0, 1), zero outside.
float screlu_slope(float x) { return x > 0.0f && x < 1.0f ? 2.0f * x : 0.0f; }

// For a far negative x the exponential overflows to infinity and the quotient becomes 0, not NaN.
double sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }

// Sixteen floats as one value: the compiler maps it onto the widest vectors the build allows (one
// AVX-512 register, two AVX2 registers, ...), so the loop over a block of hidden units is written
// once for every processor.
using FloatVector = float __attribute__((vector_size(VECTOR_FLOATS * sizeof(float))));

// Copying with memcpy asks no alignment of the pointer and keeps within the aliasing rules; it
// normally becomes plain vector loads.
FloatVector load_vector(const float* from) {
    FloatVector v;
    __builtin_memcpy(&v, from, sizeof v);
    return v;
}

void store_vector(float* to, FloatVector v) { __builtin_memcpy(to, &v, sizeof v); }

// acc = bias + the columns of the features, a block of hidden units at a time so that the block's
// sums stay in vector registers while the columns stream past.
void accumulate(const FloatNet& net, const uint16_t* features, int count, float* acc) {
    const int hidden = net.hidden();
    for (int block = 0; block < hidden; block += ACCUMULATE_BLOCK) {
        FloatVector sums[ACCUMULATE_VECTORS];
        for (int v = 0; v < ACCUMULATE_VECTORS; v++) sums[v] = load_vector(net.feature_bias() + block + v * VECTOR_FLOATS);
        for (int n = 0; n < count; n++) {
            const float* column = net.feature_column(features[n]) + block;
            for (int v = 0; v < ACCUMULATE_VECTORS; v++) sums[v] += load_vector(column + v * VECTOR_FLOATS);
        }
        for (int v = 0; v < ACCUMULATE_VECTORS; v++) store_vector(acc + block + v * VECTOR_FLOATS, sums[v]);
    }
}

// The output from the two accumulators and the bucket's weights and bias.
float output_of(const float* __restrict us, const float* __restrict them, const float* __restrict weights,
                float bias, int hidden) {
    // Float addition is not associative, so by default the compiler may not split one running sum
    // into lanes itself. Writing the lanes out fixes the order of the additions.
    float lanes[OUTPUT_LANES] = {};
    for (int i = 0; i < hidden; i += OUTPUT_LANES)
        for (int j = 0; j < OUTPUT_LANES; j++)
            lanes[j] += screlu(us[i + j]) * weights[i + j] + screlu(them[i + j]) * weights[hidden + i + j];
    float sum = bias;
    for (float lane : lanes) sum += lane;
    return sum;
}

// A position's accumulators and output.
struct Forward {
    // Sized for the widest shape; only the first net.hidden() floats are written, and the rest
    // stay uninitialised.
    alignas(FLOAT_ALIGNMENT) float us[NNUE_MAX_HIDDEN];
    alignas(FLOAT_ALIGNMENT) float them[NNUE_MAX_HIDDEN];
    float out;
};

void forward(const FloatNet& net, const PositionFeatures& features, Forward* f) {
    accumulate(net, features.us, features.count, f->us);
    accumulate(net, features.them, features.count, f->them);
    f->out = output_of(f->us, f->them, net.output_weights(features.bucket), net.output_bias(features.bucket), net.hidden());
}

// A position's loss and its derivative by the output.
struct LossAndSlope {
    double loss;
    double slope;
};

LossAndSlope loss_of(float out, const TrainingPosition& packed, const LossSettings& settings) {
    const double scale = NNUE_SCALE / settings.k;
    const double prediction = sigmoid(double(out) * scale);
    const double error = prediction - training_target(packed, settings);
    const double size = std::abs(error);
    double loss, by_prediction;
    // The same formula as the general branch, without its two calls of pow.
    if (settings.power == 2.0) {
        loss = error * error;
        by_prediction = 2.0 * error;
    } else {
        loss = std::pow(size, settings.power);
        // A zero error gets slope 0 explicitly: with a power below 1, pow(0, power - 1) would be
        // infinite. The sign is put back because size has lost it.
        by_prediction = size > 0.0 ? settings.power * std::pow(size, settings.power - 1.0) * (error > 0 ? 1 : -1) : 0.0;
    }
    // prediction * (1 - prediction) is the sigmoid's derivative, so a saturated prediction passes
    // back almost nothing, even when it is wrong.
    return {loss, by_prediction * prediction * (1.0 - prediction) * scale};
}

// d += column, element by element, over `hidden` floats.
void add_column(float* __restrict d, const float* __restrict column, int hidden) {
    for (int i = 0; i < hidden; i++) d[i] += column[i];
}

}  // namespace

void init_float_net(FloatNet* net, uint64_t seed) {
    GameRandom random(seed, INIT_STREAM);
    // Maps a 64-bit draw linearly onto the range: 0 gives -range and 2^63 gives 0.
    const auto uniform = [&](float range) { return float((double(random.next()) / TWO_TO_64 * 2.0 - 1.0) * range); };
    const FloatLayout& layout = net->layout;
    // The output sums 2 * hidden terms, so the range shrinks with the square root of the width to
    // keep the output's spread about equal. At 1024 units it would be 0.022.
    const float output_range =
        FLOAT_INIT_OUTPUT_RANGE * float(std::sqrt(double(FLOAT_INIT_OUTPUT_HIDDEN) / double(layout.shape.hidden)));
    std::fill(net->values.begin(), net->values.end(), 0.0f);
    // One draw per weight in index order: another order of these loops would give another net for
    // the same seed.
    for (size_t i = layout.feature_weights; i < layout.feature_bias; i++) net->values[i] = uniform(FLOAT_INIT_FEATURE_RANGE);
    for (size_t i = layout.output_weights; i < layout.output_bias; i++) net->values[i] = uniform(output_range);
}

// Walks the men twice, because the view that numbers the features depends on the king squares,
// which are known only after the first pass.
void position_features(const TrainingPosition& packed, NnueFeatureSet set, PositionFeatures* features) {
    const int us = packed.side, them = us ^ 1;
    // A colour without a king in the set keeps A1, so that nnue_view still gets a square on the
    // board.
    int kings[2] = {A1, A1};
    Bitboard men = packed.occupied;
    for (int n = 0; men && n < TRAIN_MAX_MEN; n++) {
        const int sq = pop_lsb(men);
        // The codes are stored in the order of the occupied squares, so n and pop_lsb must advance
        // together.
        const int code = packed_man(packed, n);
        if ((code & TRAIN_MAN_TYPE_MASK) == KING) kings[code >> TRAIN_MAN_COLOUR_SHIFT] = sq;
    }
    const NnueView our_view = nnue_view(set, us, kings[us]), their_view = nnue_view(set, them, kings[them]);
    men = packed.occupied;
    int n = 0;
    // The bound on n keeps the writes inside the TRAIN_MAX_MEN slots of both arrays.
    for (; men && n < TRAIN_MAX_MEN; n++) {
        const int sq = pop_lsb(men);
        const int code = packed_man(packed, n);
        const int colour = code >> TRAIN_MAN_COLOUR_SHIFT, type = code & TRAIN_MAN_TYPE_MASK;
        features->us[n] = uint16_t(nnue_feature(our_view, us, colour, type, sq));
        features->them[n] = uint16_t(nnue_feature(their_view, them, colour, type, sq));
    }
    features->count = n;
    features->bucket = nnue_output_bucket(popcount(packed.occupied));
}

float float_net_output(const FloatNet& net, const TrainingPosition& packed) {
    PositionFeatures features;
    position_features(packed, net.shape().features, &features);
    Forward f;
    forward(net, features, &f);
    return f.out;
}

double training_target(const TrainingPosition& packed, const LossSettings& loss) {
    // Results 0, 1 and 2 become 0, 0.5 and 1. With the default lambda, score 0 and result 2 give
    // 0.75 * 0.5 + 0.25 * 1 = 0.625.
    const double result = packed.result / 2.0;
    return loss.lambda * sigmoid(packed.score / loss.k) + (1.0 - loss.lambda) * result;
}

double sum_of_losses(const FloatNet& net, const TrainingPosition* positions, size_t count, const LossSettings& loss) {
    double sum = 0.0;
    for (size_t p = 0; p < count; p++) sum += loss_of(float_net_output(net, positions[p]), positions[p], loss).loss;
    return sum;
}

// Only adds to gradient, so the caller clears it before a new batch; calls for parts of a batch
// can share one array. The returned sum is not multiplied by scale.
double add_gradient(const FloatNet& net, const TrainingPosition* positions, size_t count, const LossSettings& loss,
                    float scale, float* gradient) {
    double sum = 0.0;
    PositionFeatures features;
    Forward f;
    alignas(FLOAT_ALIGNMENT) float d_us[NNUE_MAX_HIDDEN];
    alignas(FLOAT_ALIGNMENT) float d_them[NNUE_MAX_HIDDEN];
    const int hidden = net.hidden();
    const FloatLayout& layout = net.layout;
    for (size_t p = 0; p < count; p++) {
        position_features(positions[p], net.shape().features, &features);
        forward(net, features, &f);
        const LossAndSlope l = loss_of(f.out, positions[p], loss);
        sum += l.loss;
        // Scaling here, at the root of the backward pass, scales every contribution below exactly
        // once.
        const float g = float(l.slope) * scale;
        // With a zero slope all the additions below would be zero; the loss has already been
        // counted.
        if (g == 0.0f) continue;

        const float* __restrict weights = net.output_weights(features.bucket);
        float* __restrict output_gradient = gradient + layout.output_weights + size_t(features.bucket) * 2 * size_t(hidden);
        gradient[layout.output_bias + size_t(features.bucket)] += g;
        for (int i = 0; i < hidden; i++) {
            output_gradient[i] += g * screlu(f.us[i]);
            output_gradient[hidden + i] += g * screlu(f.them[i]);
            // d_us and d_them are the derivatives by the accumulator values. A unit clamped at 0
            // or 1 has slope 0, so it passes nothing back to its features.
            d_us[i] = g * weights[i] * screlu_slope(f.us[i]);
            d_them[i] = g * weights[hidden + i] * screlu_slope(f.them[i]);
        }
        float* __restrict bias_gradient = gradient + layout.feature_bias;
        // Both accumulators start from the same biases, so each bias collects the derivatives of
        // both.
        for (int i = 0; i < hidden; i++) bias_gradient[i] += d_us[i] + d_them[i];
        // The accumulator is a plain sum of columns, so every active column receives the same
        // derivative. A feature active in both views gets both additions.
        for (int n = 0; n < features.count; n++) {
            add_column(gradient + layout.feature_weights + size_t(features.us[n]) * size_t(hidden), d_us, hidden);
            add_column(gradient + layout.feature_weights + size_t(features.them[n]) * size_t(hidden), d_them, hidden);
        }
    }
    return sum;
}
