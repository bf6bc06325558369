// The learned evaluation's parameters and their file: a header naming the shape and the scales,
// the fixed-point parameters, and a checksum of everything before it. All numbers are
// little-endian. A net of the plain feature set is written in the first layout, which has no
// field for the feature set; any other in the second:
//
//   8 bytes   "CVNNET01"                                "CVNNET02"
//   u32 x 4   inputs, hidden units, output buckets,     u32 x 5   the same, then the feature set
//             activation (1: clamp to [0, 1], squared)            (nnue/features.h)
//   i32 x 3   QA, QB, SCALE (nnue/architecture.h)
//   i16       feature weights, input by input: inputs x hidden
//   i16       accumulator biases: hidden
//   i16       output weights, bucket by bucket: the side to move's half, then the other side's:
//             NNUE_OUTPUT_BUCKETS x 2 x hidden
//   i32       output biases: NNUE_OUTPUT_BUCKETS
//   u64       FNV-1a hash of every byte before it
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "nnue/architecture.h"
#include "util/aligned_vector.h"

constexpr char NNUE_FILE_MAGIC_PLAIN[9] = "CVNNET01";
constexpr char NNUE_FILE_MAGIC[9] = "CVNNET02";
constexpr size_t NNUE_MAGIC_BYTES = 8;
constexpr uint32_t NNUE_ACTIVATION_SCRELU = 1;

// The header's bytes in each layout.
constexpr size_t NNUE_HEADER_BYTES_PLAIN = NNUE_MAGIC_BYTES + 4 * 4 + 4 * 3;
constexpr size_t NNUE_HEADER_BYTES = NNUE_MAGIC_BYTES + 4 * 5 + 4 * 3;

// The header's bytes of a net of the shape.
constexpr size_t nnue_header_bytes(NetShape shape) {
    return shape.features == NnueFeatureSet::PLAIN ? NNUE_HEADER_BYTES_PLAIN : NNUE_HEADER_BYTES;
}

// The bytes of a net file of the shape.
constexpr size_t nnue_file_bytes(NetShape shape) {
    const size_t hidden = size_t(shape.hidden);
    return nnue_header_bytes(shape) + 2 * (size_t(nnue_inputs(shape.features)) * hidden + hidden) +
           2 * size_t(NNUE_OUTPUT_BUCKETS) * 2 * hidden + 4 * NNUE_OUTPUT_BUCKETS + 8;
}

// The bytes of the largest net file the engine runs: a file larger is not read.
constexpr size_t NNUE_MAX_FILE_BYTES = nnue_file_bytes({NNUE_MAX_HIDDEN, NnueFeatureSet::MIRRORED_KING8});
// The bytes of a net of the default shape.
constexpr size_t NNUE_FILE_BYTES = nnue_file_bytes(NNUE_DEFAULT_SHAPE);

struct NetParameters {
    NetShape shape;
    AlignedVector<int16_t> feature_weights;  // nnue_inputs(shape.features) columns of shape.hidden
    AlignedVector<int16_t> feature_bias;     // shape.hidden
    AlignedVector<int16_t> output_weights;   // per bucket 2 x shape.hidden: the side to move's half, the other's
    int32_t output_bias[NNUE_OUTPUT_BUCKETS];

    // A net of the shape whose every parameter is zero.
    explicit NetParameters(NetShape net_shape = NNUE_DEFAULT_SHAPE);

    int inputs() const { return nnue_inputs(shape.features); }
    // The shape.hidden weights of an input.
    int16_t* column(int feature) { return feature_weights.data() + size_t(feature) * size_t(shape.hidden); }
    const int16_t* column(int feature) const { return feature_weights.data() + size_t(feature) * size_t(shape.hidden); }
    // The 2 x shape.hidden output weights of a bucket.
    int16_t* bucket_weights(int bucket) { return output_weights.data() + size_t(bucket) * 2 * size_t(shape.hidden); }
    const int16_t* bucket_weights(int bucket) const {
        return output_weights.data() + size_t(bucket) * 2 * size_t(shape.hidden);
    }
};

// FNV-1a, 64 bits, of size bytes (util/fnv.h).
uint64_t nnue_checksum(const uint8_t* data, size_t size);

// The shape the header at the start of a file's bytes names. False, with the reason in *error (for
// an "info string"), when the bytes are too few for a header, are not a Corvinet net's, or name a
// shape or scales this engine does not run.
bool nnue_read_shape(const uint8_t* data, size_t size, NetShape* shape, std::string* error);

// Reads a net from the bytes of a file. False, with the reason in *error, when the header (as
// nnue_read_shape), the size for its shape, the checksum or the output weights' range is wrong;
// *net is then unchanged.
bool nnue_read(const uint8_t* data, size_t size, NetParameters* net, std::string* error);

// The bytes of the net's file.
std::string nnue_write(const NetParameters& net);

// The first 16 hex digits of the checksum of a net's file, its name in messages.
std::string nnue_net_id(const NetParameters& net);
