// The shape of the learned evaluation's network, its input features and its fixed-point scales:
// what the engine's inference, the net files and the trainer agree on.
//
//   inputs   768 per side's view: colour (the viewer's own or the other) x piece type x square,
//            the square flipped vertically for Black's view, so each side sees itself moving up
//   hidden   NNUE_HIDDEN units per view: the feature columns of the pieces on the board summed
//            onto a bias (the accumulator), kept up to date move by move
//   output   clamp(acc, 0, 1)^2 of the side to move's accumulator, then the other side's, times
//            the weights of the output bucket (chosen by the number of pieces), plus its bias;
//            the result times NNUE_SCALE is the evaluation in centipawns for the side to move
//
// Fixed point: accumulator weights and biases are scaled by NNUE_QA into int16, output weights by
// NNUE_QB into int16, output biases by NNUE_QA * NNUE_QB into int32. The trainer keeps every
// weight within +-NNUE_WEIGHT_LIMIT, so that an accumulator of 32 pieces stays inside int16 and a
// clamped activation times an output weight fits int16.
#pragma once

#include <cstdint>

#include "board/types.h"

constexpr int NNUE_PIECE_TYPES = 6;
constexpr int NNUE_INPUTS = 2 * NNUE_PIECE_TYPES * 64;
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

// The input a piece of `colour` and `type` (PAWN..KING) on `square` feeds in the view of `viewer`.
constexpr int nnue_feature(int viewer, int colour, int type, int square) {
    const int relative_square = viewer == WHITE ? square : square ^ 56;
    return (colour == viewer ? 0 : NNUE_PIECE_TYPES * 64) + (type - PAWN) * 64 + relative_square;
}

// The output bucket of a position with `pieces` men on the board (kings and pawns included).
constexpr int nnue_output_bucket(int pieces) {
    const int bucket = (pieces - 2) / 4;
    return bucket < 0 ? 0 : bucket >= NNUE_OUTPUT_BUCKETS ? NNUE_OUTPUT_BUCKETS - 1 : bucket;
}

// The evaluation in centipawns from the output sum (clamped activations squared times output
// weights, both halves) and the bucket's bias. Integer division truncates towards zero.
constexpr int nnue_scaled_output(int64_t sum, int32_t bias) {
    return int((sum / NNUE_QA + bias) * NNUE_SCALE / (NNUE_QA * NNUE_QB));
}
