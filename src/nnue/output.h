// The net's output layer: the side to move's accumulator and the other side's, each clamped to
// [0, QA] and squared, times the output bucket's weights, plus its bias, scaled to centipawns.
#pragma once

#include <cstdint>

#include "nnue/architecture.h"
#include "nnue/net_file.h"

// Hidden units whose products are summed in 32-bit lanes before the sum widens to 64 bits.
constexpr int NNUE_DOT_BLOCK = 256;
static_assert(int64_t(NNUE_QA) * NNUE_QA * NNUE_OUTPUT_WEIGHT_MAX * NNUE_DOT_BLOCK <= INT32_MAX,
              "a block's sum fits 32 bits");

// Sum over the `hidden` values of acc (one of NNUE_HIDDEN_SIZES) of clamp(acc, 0, QA)^2 x weight,
// exactly, for weights within +-NNUE_OUTPUT_WEIGHT_MAX (which the net files are checked for).
int64_t nnue_screlu_dot(const int16_t* acc, const int16_t* weights, int hidden);

// The evaluation in centipawns from the output sum (clamped activations squared times output
// weights, both halves) and the bucket's bias. Integer division truncates towards zero.
constexpr int nnue_scaled_output(int64_t sum, int32_t bias) {
    return int((sum / NNUE_QA + bias) * NNUE_SCALE / (NNUE_QA * NNUE_QB));
}

// The net's output in centipawns for the accumulators us (the side to move's) and them, through
// the weights and bias of the bucket.
int nnue_output_of(const NetParameters& net, const int16_t* us, const int16_t* them, int bucket);
