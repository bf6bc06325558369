/*
 * Turns a trained float net into integer parameters and back, and measures how far apart their
 * evaluations lie. quantise_net fills the integer net; correct_output_bias must come after it,
 * because it evaluates that net and adjusts its biases in place. check_export takes the result,
 * turns it back into floats through dequantise_net and compares three evaluations of each
 * position, in centipawns. Nothing is kept between calls.
 */
#include "learn/net_export.h"

#include <algorithm>
#include <cmath>

#include "board/bitboard.h"
#include "nnue/reference.h"

namespace {

// std::lround takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3. The cast does not
// saturate, so the scaled value has to fit T.
template <typename T>
T rounded(double value) {
    return T(std::lround(value));
}

// Float net centipawns of a packed position.
double float_centipawns(const FloatNet& net, const TrainingPosition& packed) {
    return double(float_net_output(net, packed)) * NNUE_SCALE;
}

// Gathers differences one position at a time.
struct DifferenceTally {
    double total = 0.0;
    double max = 0.0;
    void add(double difference) {
        // Absolute values keep opposite errors from cancelling: +3 and -3 give a mean of 3, not 0.
        total += std::abs(difference);
        max = std::max(max, std::abs(difference));
    }
    Difference over(size_t count) const { return {count ? total / double(count) : 0.0, max}; }
};

}  // namespace

void quantise_net(const FloatNet& net, NetParameters* quantised) {
    const int hidden = net.hidden();
    *quantised = NetParameters(net.shape());
    for (int feature = 0; feature < quantised->inputs(); feature++) {
        const float* column = net.feature_column(feature);
        int16_t* quantised_column = quantised->column(feature);
        for (int i = 0; i < hidden; i++) quantised_column[i] = rounded<int16_t>(double(column[i]) * NNUE_QA);
    }
    for (int i = 0; i < hidden; i++) quantised->feature_bias[i] = rounded<int16_t>(double(net.feature_bias()[i]) * NNUE_QA);
    for (int bucket = 0; bucket < NNUE_OUTPUT_BUCKETS; bucket++) {
        const float* weights = net.output_weights(bucket);
        int16_t* quantised_weights = quantised->bucket_weights(bucket);
        for (int i = 0; i < 2 * hidden; i++) quantised_weights[i] = rounded<int16_t>(double(weights[i]) * NNUE_QB);
        // The bias carries the product of both scales, hence 32 bits where the weights take 16.
        quantised->output_bias[bucket] = rounded<int32_t>(double(net.output_bias(bucket)) * NNUE_QA * NNUE_QB);
    }
}

void correct_output_bias(const FloatNet& net, const std::vector<TrainingPosition>& positions, NetParameters* quantised,
                         size_t limit) {
    double offset[NNUE_OUTPUT_BUCKETS] = {};
    size_t count[NNUE_OUTPUT_BUCKETS] = {};
    // Positions that do not unpack are passed over without counting towards limit.
    for (size_t p = 0, used = 0; p < positions.size() && used < limit; p++) {
        Position pos;
        if (!unpack_training_position(positions[p], &pos)) continue;
        const int bucket = nnue_output_bucket(popcount(positions[p].occupied));
        // The sign is kept: a positive offset means the integer net scores too low. The biases
        // change only after this loop, so every position is measured against the same net.
        offset[bucket] += float_centipawns(net, positions[p]) - nnue_reference_evaluate(*quantised, &pos);
        count[bucket]++;
        used++;
    }
    // NNUE_SCALE centipawns are one unit of raw output, which is NNUE_QA * NNUE_QB steps of the
    // bias.
    constexpr double BIAS_STEPS_PER_CENTIPAWN = double(NNUE_QA) * NNUE_QB / NNUE_SCALE;
    // A bucket that no sampled position fell into keeps its rounded bias, which also avoids
    // dividing by zero.
    for (int bucket = 0; bucket < NNUE_OUTPUT_BUCKETS; bucket++)
        if (count[bucket])
            quantised->output_bias[bucket] += rounded<int32_t>(offset[bucket] / double(count[bucket]) * BIAS_STEPS_PER_CENTIPAWN);
}

void dequantise_net(const NetParameters& quantised, FloatNet* net) {
    const int hidden = quantised.shape.hidden;
    *net = FloatNet(quantised.shape);
    for (int feature = 0; feature < quantised.inputs(); feature++)
        for (int i = 0; i < hidden; i++) net->feature_column(feature)[i] = float(quantised.column(feature)[i]) / NNUE_QA;
    for (int i = 0; i < hidden; i++) net->feature_bias()[i] = float(quantised.feature_bias[i]) / NNUE_QA;
    for (int bucket = 0; bucket < NNUE_OUTPUT_BUCKETS; bucket++) {
        for (int i = 0; i < 2 * hidden; i++)
            net->output_weights(bucket)[i] = float(quantised.bucket_weights(bucket)[i]) / NNUE_QB;
        // Divided as double because a float cannot hold every int32 value exactly; only the final
        // result is rounded to float.
        net->output_bias(bucket) = float(double(quantised.output_bias[bucket]) / (double(NNUE_QA) * NNUE_QB));
    }
}

ExportCheck check_export(const FloatNet& net, const NetParameters& quantised,
                         const std::vector<TrainingPosition>& positions, size_t limit) {
    FloatNet exported;
    dequantise_net(quantised, &exported);
    ExportCheck check;
    DifferenceTally exact, rounding;
    double evaluations = 0.0;
    for (size_t p = 0; p < positions.size() && check.positions < limit; p++) {
        Position pos;
        if (!unpack_training_position(positions[p], &pos)) continue;
        const double engine = nnue_reference_evaluate(quantised, &pos);
        const double trained = float_centipawns(net, positions[p]);
        // Both sides use the same parameter values here, so the trained net's rounding loss does
        // not enter; the next line measures that.
        exact.add(float_centipawns(exported, positions[p]) - engine);
        rounding.add(trained - engine);
        evaluations += std::abs(trained);
        check.positions++;
    }
    check.exact = exact.over(check.positions);
    check.rounding = rounding.over(check.positions);
    // This mean widens the rounding tolerance: at 200 centipawns it is 3 + 0.1 * 200 = 23.
    check.mean_evaluation = check.positions ? evaluations / double(check.positions) : 0.0;
    return check;
}
