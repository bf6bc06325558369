// Nets of every shape the engine runs, with random weights, for the tests of the net's files,
// inference and export.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "nnue/net_file.h"

// Every supported shape: each hidden size with each feature set, the default first.
std::vector<NetShape> every_net_shape();

// The ranges of a random net's parameters.
struct RandomNetRanges {
    int feature = 60;             // feature weights and accumulator biases within +-feature
    int bias_offset = 60;         // added to every accumulator bias
    int output = NNUE_OUTPUT_WEIGHT_MAX;  // output weights within +-output
    int output_bias_scale = 100;  // an output bias is a number within +-output times this
};

// A net of the shape with uniform random parameters within the ranges, the same for a seed.
std::unique_ptr<NetParameters> random_net(NetShape shape, uint32_t seed, const RandomNetRanges& ranges = {});

// A test's name for a shape: "256_plain", "384_mirrored_king4".
std::string shape_label(NetShape shape);

// How GoogleTest prints a shape.
void PrintTo(const NetShape& shape, std::ostream* out);
