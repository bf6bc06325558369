// The shape of the learned evaluation's network and its fixed-point scales: what the engine's
// inference, the net files and the trainer agree on.
//
//   inputs   nnue_inputs(features) per side's view (nnue/features.h says which input a man feeds)
//   hidden   `hidden` units per view: the feature columns of the men on the board summed onto a
//            bias (the accumulator, nnue/accumulator.h), kept up to date move by move
//   output   clamp(acc, 0, 1)^2 of the side to move's accumulator, then the other side's, times
//            the weights of the output bucket (chosen by the number of men), plus its bias;
//            the result times NNUE_SCALE is the evaluation in centipawns for the side to move
//            (nnue/output.h)
//
// A net's shape is its hidden size and its feature set; the engine runs the shapes of every
// hidden size in NNUE_HIDDEN_SIZES with every feature set. The default net is of
// NNUE_DEFAULT_SHAPE.
//
// Fixed point: accumulator weights and biases are scaled by NNUE_QA into int16, output weights by
// NNUE_QB into int16, output biases by NNUE_QA * NNUE_QB into int32. The trainer keeps every
// weight within +-NNUE_WEIGHT_LIMIT, so that an accumulator of 32 men stays inside int16 and a
// clamped activation times an output weight fits int16.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "nnue/features.h"

// The hidden sizes the inference is built for, smallest first.
constexpr int NNUE_HIDDEN_SIZES[] = {256, 384, 512, 768};
constexpr int NNUE_MAX_HIDDEN = 768;
constexpr int NNUE_OUTPUT_BUCKETS = 8;
constexpr int NNUE_QA = 255;
constexpr int NNUE_QB = 64;
constexpr int NNUE_SCALE = 400;
constexpr float NNUE_WEIGHT_LIMIT = 1.98f;
// The largest output weight a net file may hold (NNUE_WEIGHT_LIMIT x NNUE_QB, rounded): a clamped
// activation times it fits 16 bits.
constexpr int NNUE_OUTPUT_WEIGHT_MAX = 127;
static_assert(NNUE_QA * NNUE_OUTPUT_WEIGHT_MAX <= INT16_MAX);

struct NetShape {
    int hidden;
    NnueFeatureSet features;
};

constexpr bool operator==(NetShape a, NetShape b) { return a.hidden == b.hidden && a.features == b.features; }

constexpr NetShape NNUE_DEFAULT_SHAPE = {256, NnueFeatureSet::PLAIN};

// Whether the inference is built for a hidden layer of this size.
constexpr bool nnue_hidden_supported(int hidden) {
    for (int size : NNUE_HIDDEN_SIZES)
        if (size == hidden) return true;
    return false;
}

// The hidden sizes, for messages: "256, 384, 512, 768".
std::string nnue_hidden_size_names();

// A shape's name, for messages and the trainer: "256 hidden, plain".
std::string nnue_shape_name(NetShape shape);

// Calls f(std::integral_constant<int, H>()) for H = hidden, one of NNUE_HIDDEN_SIZES, so that a
// kernel's loops have their length when it is compiled; returns what f returns.
template <typename F>
decltype(auto) nnue_with_hidden(int hidden, F&& f) {
    switch (hidden) {
        case 384: return f(std::integral_constant<int, 384>());
        case 512: return f(std::integral_constant<int, 512>());
        case 768: return f(std::integral_constant<int, 768>());
        default: return f(std::integral_constant<int, 256>());
    }
}

// The output bucket of a position with `men` men on the board (kings and pawns included).
constexpr int nnue_output_bucket(int men) {
    const int bucket = (men - 2) / 4;
    return bucket < 0 ? 0 : bucket >= NNUE_OUTPUT_BUCKETS ? NNUE_OUTPUT_BUCKETS - 1 : bucket;
}
