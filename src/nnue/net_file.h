// The learned evaluation's parameters and their file: a fixed header naming the shape and the
// scales, the fixed-point parameters, and a checksum of everything before it. All numbers are
// little-endian:
//
//   8 bytes   "CVNNET01"
//   u32 x 4   inputs (768), hidden units, output buckets, activation (1: clamp to [0, 1], squared)
//   i32 x 3   QA, QB, SCALE (nnue/architecture.h)
//   i16       feature weights, input by input: NNUE_INPUTS x NNUE_HIDDEN
//   i16       accumulator biases: NNUE_HIDDEN
//   i16       output weights, bucket by bucket: the side to move's half, then the other side's:
//             NNUE_OUTPUT_BUCKETS x 2 x NNUE_HIDDEN
//   i32       output biases: NNUE_OUTPUT_BUCKETS
//   u64       FNV-1a hash of every byte before it
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "nnue/architecture.h"

constexpr char NNUE_FILE_MAGIC[9] = "CVNNET01";
constexpr uint32_t NNUE_ACTIVATION_SCRELU = 1;
constexpr size_t NNUE_HEADER_BYTES = 8 + 4 * 4 + 4 * 3;
constexpr size_t NNUE_FILE_BYTES = NNUE_HEADER_BYTES + 2 * (size_t(NNUE_INPUTS) * NNUE_HIDDEN + NNUE_HIDDEN) +
                                   2 * size_t(NNUE_OUTPUT_BUCKETS) * 2 * NNUE_HIDDEN + 4 * NNUE_OUTPUT_BUCKETS + 8;

struct alignas(64) NetParameters {
    int16_t feature_weights[NNUE_INPUTS][NNUE_HIDDEN];
    int16_t feature_bias[NNUE_HIDDEN];
    int16_t output_weights[NNUE_OUTPUT_BUCKETS][2 * NNUE_HIDDEN];
    int32_t output_bias[NNUE_OUTPUT_BUCKETS];
};

// FNV-1a, 64 bits, of size bytes (util/fnv.h).
uint64_t nnue_checksum(const uint8_t* data, size_t size);

// Reads a net from the bytes of a file. False, with the reason in *error (for an "info string"),
// when the size, the header or the checksum is not that of a net of this shape; *net is then
// unchanged.
bool nnue_read(const uint8_t* data, size_t size, NetParameters* net, std::string* error);

// The bytes of the net's file.
std::string nnue_write(const NetParameters& net);

// The first 16 hex digits of the checksum of a net's file, its name in messages.
std::string nnue_net_id(const NetParameters& net);
