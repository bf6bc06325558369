/*
 * Turns a net into its file's bytes and back, refusing bytes whose header, size, checksum or
 * output weights do not fit. nnue_read has nnue_read_shape settle the shape first, because the
 * expected size and the array lengths follow from it, and decodes parameters only once the
 * checksum matches. nnue_write emits the fields in the order in which the readers take them, so a
 * change to one side needs the same change in the other.
 */
#include "nnue/net_file.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <utility>

#include "util/fnv.h"

namespace {

// Little-endian fields, read and written one after another.
class ByteReader {
public:
    // Takes no size and checks no bounds: the caller makes sure beforehand that the bytes are
    // there.
    explicit ByteReader(const uint8_t* data) : at_(data) {}
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++) v |= uint32_t(at_[i]) << (8 * i);
        at_ += 4;
        return v;
    }
    int16_t i16() {
        const uint16_t v = uint16_t(at_[0] | (at_[1] << 8));
        at_ += 2;
        return int16_t(v);
    }
    int32_t i32() { return int32_t(u32()); }
    uint64_t u64() {
        // A statement of its own, so that the low word is read first; within one expression the
        // order of the two u32 calls would be unspecified.
        const uint64_t low = u32();
        return low | (uint64_t(u32()) << 32);
    }

private:
    const uint8_t* at_;
};

// A message made from a printf format and its arguments.
template <typename... Args>
std::string message(const char* format, Args... args) {
    // snprintf cuts a longer message to 199 characters.
    char text[200];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Lowest byte first: 0x01020304 goes out as 04 03 02 01.
void put_u32(std::string* out, uint32_t v) {
    for (int i = 0; i < 4; i++) out->push_back(char((v >> (8 * i)) & 0xff));
}
void put_i16(std::string* out, int16_t v) {
    out->push_back(char(uint16_t(v) & 0xff));
    out->push_back(char(uint16_t(v) >> 8));
}

}  // namespace

NetParameters::NetParameters(NetShape net_shape)
    : shape(net_shape),
      feature_weights(size_t(nnue_inputs(net_shape.features)) * size_t(net_shape.hidden), 0),
      feature_bias(size_t(net_shape.hidden), 0),
      output_weights(size_t(NNUE_OUTPUT_BUCKETS) * 2 * size_t(net_shape.hidden), 0),
      output_bias{} {}

uint64_t nnue_checksum(const uint8_t* data, size_t size) { return fnv1a_bytes(data, size); }

bool nnue_read_shape(const uint8_t* data, size_t size, NetShape* shape, std::string* error) {
    // The size is tested before memcmp, so short input is not read past its end. Input shorter
    // than the magic counts as the second layout and then fails the header size test.
    const bool plain_layout = size >= NNUE_MAGIC_BYTES && std::memcmp(data, NNUE_FILE_MAGIC_PLAIN, NNUE_MAGIC_BYTES) == 0;
    const size_t header_bytes = plain_layout ? NNUE_HEADER_BYTES_PLAIN : NNUE_HEADER_BYTES;
    if (size < header_bytes) {
        *error = message("wrong size: %zu bytes, fewer than a net's header", size);
        return false;
    }
    if (!plain_layout && std::memcmp(data, NNUE_FILE_MAGIC, NNUE_MAGIC_BYTES) != 0) {
        *error = "wrong header: not a Corvinet net";
        return false;
    }
    // Each initialiser below is complete before the next starts, so the fields are taken in file
    // order.
    ByteReader reader(data + NNUE_MAGIC_BYTES);
    const uint32_t inputs = reader.u32(), hidden = reader.u32(), buckets = reader.u32(), activation = reader.u32();
    // The first layout has no such field; reading one there would take QA for the feature set and
    // shift the scales by four bytes.
    const uint32_t features = plain_layout ? uint32_t(NnueFeatureSet::PLAIN) : reader.u32();
    const int32_t qa = reader.i32(), qb = reader.i32(), scale = reader.i32();
    // Comes before any use of the set, which indexes NNUE_FEATURE_SET_INFO.
    if (!nnue_feature_set_known(features)) {
        *error = message("wrong header: a net of another shape (feature set %u; this engine runs %s)", features,
                         nnue_feature_set_names().c_str());
        return false;
    }
    const NnueFeatureSet set = NnueFeatureSet(features);
    // Compared as unsigned first, so that a huge count is refused before the cast to int could
    // turn it negative.
    if (hidden > uint32_t(NNUE_MAX_HIDDEN) || !nnue_hidden_supported(int(hidden))) {
        *error = message("wrong header: a net of another shape (%u hidden units; this engine runs %s)", hidden,
                         nnue_hidden_size_names().c_str());
        return false;
    }
    // The input count repeats what the feature set implies, and the two must agree: mirrored-king4
    // needs 4 x 768 = 3072.
    if (inputs != uint32_t(nnue_inputs(set)) || buckets != uint32_t(NNUE_OUTPUT_BUCKETS)) {
        *error = message("wrong header: a net of another shape (%u inputs and %u output buckets; feature set %s has "
                         "%d inputs, and a net %d buckets)",
                         inputs, buckets, nnue_feature_set_info(set).name, nnue_inputs(set), NNUE_OUTPUT_BUCKETS);
        return false;
    }
    // The output arithmetic is compiled with these constants, so a net made for others would load
    // but score wrongly.
    if (activation != NNUE_ACTIVATION_SCRELU || qa != NNUE_QA || qb != NNUE_QB || scale != NNUE_SCALE) {
        *error = message("wrong header: another activation or scales (activation %u, QA %d, QB %d, SCALE %d)",
                         activation, qa, qb, scale);
        return false;
    }
    *shape = NetShape{int(hidden), set};
    return true;
}

bool nnue_read(const uint8_t* data, size_t size, NetParameters* net, std::string* error) {
    NetShape shape;
    if (!nnue_read_shape(data, size, &shape, error)) return false;
    // The exact size keeps the unchecked readers below inside data, and size - 8 from wrapping.
    if (size != nnue_file_bytes(shape)) {
        *error = message("wrong size: %zu bytes, a net of %s has %zu", size, nnue_shape_name(shape).c_str(),
                         nnue_file_bytes(shape));
        return false;
    }
    const uint64_t stored = ByteReader(data + size - 8).u64();
    if (nnue_checksum(data, size - 8) != stored) {
        *error = "wrong checksum: the file is damaged";
        return false;
    }
    // Decoded into a local net and moved out only at the end, so that a failure leaves *net as it
    // was.
    NetParameters read(shape);
    ByteReader reader(data + nnue_header_bytes(shape));
    for (int16_t& w : read.feature_weights) w = reader.i16();
    for (int16_t& b : read.feature_bias) b = reader.i16();
    for (int16_t& w : read.output_weights) w = reader.i16();
    for (int32_t& b : read.output_bias) b = reader.i32();
    // screlu_dot relies on this limit: a larger weight could overflow its 16-bit products or its
    // 32-bit block sums.
    for (int16_t w : read.output_weights) {
        if (w > NNUE_OUTPUT_WEIGHT_MAX || w < -NNUE_OUTPUT_WEIGHT_MAX) {
            *error = message("weights out of range: an output weight of %d (at most %d either way)", w,
                             NNUE_OUTPUT_WEIGHT_MAX);
            return false;
        }
    }
    *net = std::move(read);
    return true;
}

std::string nnue_write(const NetParameters& net) {
    // The same choice as in nnue_header_bytes, so that the parameters start where nnue_read looks
    // for them.
    const bool plain_layout = net.shape.features == NnueFeatureSet::PLAIN;
    std::string out(plain_layout ? NNUE_FILE_MAGIC_PLAIN : NNUE_FILE_MAGIC, NNUE_MAGIC_BYTES);
    out.reserve(nnue_file_bytes(net.shape));
    for (uint32_t v : {uint32_t(net.inputs()), uint32_t(net.shape.hidden), uint32_t(NNUE_OUTPUT_BUCKETS), NNUE_ACTIVATION_SCRELU})
        put_u32(&out, v);
    if (!plain_layout) put_u32(&out, uint32_t(net.shape.features));
    for (int32_t v : {NNUE_QA, NNUE_QB, NNUE_SCALE}) put_u32(&out, uint32_t(v));
    for (int16_t w : net.feature_weights) put_i16(&out, w);
    for (int16_t b : net.feature_bias) put_i16(&out, b);
    for (int16_t w : net.output_weights) put_i16(&out, w);
    for (int32_t b : net.output_bias) put_u32(&out, uint32_t(b));
    // Hashed before the checksum is appended, so it covers the same bytes as the check in
    // nnue_read.
    const uint64_t hash = nnue_checksum(reinterpret_cast<const uint8_t*>(out.data()), out.size());
    put_u32(&out, uint32_t(hash));
    put_u32(&out, uint32_t(hash >> 32));
    return out;
}

std::string nnue_net_id(const NetParameters& net) {
    const std::string bytes = nnue_write(net);
    // Leaves out the trailing checksum, so the id equals the hash stored in the file.
    const uint64_t hash = nnue_checksum(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() - 8);
    char text[20];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}
