// The shape of the learned evaluation's network and its fixed-point scales: what the engine's
// inference, the net files and the trainer agree on.
//
//   inputs   NNUE_INPUTS per side's view (nnue/features.h says which input a man feeds)
//   hidden   NNUE_HIDDEN units per view: the feature columns of the men on the board summed
//            onto a bias (the accumulator, nnue/accumulator.h), kept up to date move by move
//   output   clamp(acc, 0, 1)^2 of the side to move's accumulator, then the other side's, times
//            the weights of the output bucket (chosen by the number of men), plus its bias;
//            the result times NNUE_SCALE is the evaluation in centipawns for the side to move
//            (nnue/output.h)
//
// Fixed point: accumulator weights and biases are scaled by NNUE_QA into int16, output weights by
// NNUE_QB into int16, output biases by NNUE_QA * NNUE_QB into int32. The trainer keeps every
// weight within +-NNUE_WEIGHT_LIMIT, so that an accumulator of 32 men stays inside int16 and a
// clamped activation times an output weight fits int16.
#pragma once

#include <cstdint>

#include "nnue/features.h"

constexpr int NNUE_INPUTS = NNUE_VIEW_INPUTS;
constexpr int NNUE_HIDDEN = 256;
constexpr int NNUE_OUTPUT_BUCKETS = 8;
constexpr int NNUE_QA = 255;
constexpr int NNUE_QB = 64;
constexpr int NNUE_SCALE = 400;
constexpr float NNUE_WEIGHT_LIMIT = 1.98f;
// The largest output weight a net file may hold (NNUE_WEIGHT_LIMIT x NNUE_QB, rounded): a clamped
// activation times it fits 16 bits.
constexpr int NNUE_OUTPUT_WEIGHT_MAX = 127;
static_assert(NNUE_QA * NNUE_OUTPUT_WEIGHT_MAX <= INT16_MAX);

// The output bucket of a position with `men` men on the board (kings and pawns included).
constexpr int nnue_output_bucket(int men) {
    const int bucket = (men - 2) / 4;
    return bucket < 0 ? 0 : bucket >= NNUE_OUTPUT_BUCKETS ? NNUE_OUTPUT_BUCKETS - 1 : bucket;
}
