#include "nnue/net_file.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>

#include "util/fnv.h"

namespace {

// Little-endian fields, read and written one after another.
class ByteReader {
public:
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
        const uint64_t low = u32();
        return low | (uint64_t(u32()) << 32);
    }

private:
    const uint8_t* at_;
};

void put_u32(std::string* out, uint32_t v) {
    for (int i = 0; i < 4; i++) out->push_back(char((v >> (8 * i)) & 0xff));
}
void put_i16(std::string* out, int16_t v) {
    out->push_back(char(uint16_t(v) & 0xff));
    out->push_back(char(uint16_t(v) >> 8));
}

}  // namespace

uint64_t nnue_checksum(const uint8_t* data, size_t size) { return fnv1a_bytes(data, size); }

bool nnue_read(const uint8_t* data, size_t size, NetParameters* net, std::string* error) {
    char text[160];
    if (size != NNUE_FILE_BYTES) {
        std::snprintf(text, sizeof text, "wrong size: %zu bytes, a net has %zu", size, NNUE_FILE_BYTES);
        *error = text;
        return false;
    }
    if (std::memcmp(data, NNUE_FILE_MAGIC, 8) != 0) {
        *error = "wrong header: not a Corvinet net";
        return false;
    }
    ByteReader reader(data + 8);
    const uint32_t inputs = reader.u32(), hidden = reader.u32(), buckets = reader.u32(), activation = reader.u32();
    const int32_t qa = reader.i32(), qb = reader.i32(), scale = reader.i32();
    if (inputs != uint32_t(NNUE_INPUTS) || hidden != uint32_t(NNUE_HIDDEN) || buckets != uint32_t(NNUE_OUTPUT_BUCKETS) ||
        activation != NNUE_ACTIVATION_SCRELU || qa != NNUE_QA || qb != NNUE_QB || scale != NNUE_SCALE) {
        std::snprintf(text, sizeof text, "wrong header: a net of another shape (%u inputs, %u hidden, %u buckets)",
                      inputs, hidden, buckets);
        *error = text;
        return false;
    }
    const uint64_t stored = ByteReader(data + size - 8).u64();
    if (nnue_checksum(data, size - 8) != stored) {
        *error = "wrong checksum: the file is damaged";
        return false;
    }
    auto read = std::make_unique<NetParameters>();
    reader = ByteReader(data + NNUE_HEADER_BYTES);
    for (auto& column : read->feature_weights)
        for (int16_t& w : column) w = reader.i16();
    for (int16_t& b : read->feature_bias) b = reader.i16();
    for (auto& bucket : read->output_weights)
        for (int16_t& w : bucket) w = reader.i16();
    for (int32_t& b : read->output_bias) b = reader.i32();
    for (const auto& bucket : read->output_weights) {
        for (int16_t w : bucket) {
            if (w > NNUE_OUTPUT_WEIGHT_MAX || w < -NNUE_OUTPUT_WEIGHT_MAX) {
                std::snprintf(text, sizeof text, "weights out of range: an output weight of %d (at most %d either way)",
                              w, NNUE_OUTPUT_WEIGHT_MAX);
                *error = text;
                return false;
            }
        }
    }
    *net = *read;
    return true;
}

std::string nnue_write(const NetParameters& net) {
    std::string out(NNUE_FILE_MAGIC, 8);
    out.reserve(NNUE_FILE_BYTES);
    for (uint32_t v : {uint32_t(NNUE_INPUTS), uint32_t(NNUE_HIDDEN), uint32_t(NNUE_OUTPUT_BUCKETS), NNUE_ACTIVATION_SCRELU})
        put_u32(&out, v);
    for (int32_t v : {NNUE_QA, NNUE_QB, NNUE_SCALE}) put_u32(&out, uint32_t(v));
    for (const auto& column : net.feature_weights)
        for (int16_t w : column) put_i16(&out, w);
    for (int16_t b : net.feature_bias) put_i16(&out, b);
    for (const auto& bucket : net.output_weights)
        for (int16_t w : bucket) put_i16(&out, w);
    for (int32_t b : net.output_bias) put_u32(&out, uint32_t(b));
    const uint64_t hash = nnue_checksum(reinterpret_cast<const uint8_t*>(out.data()), out.size());
    put_u32(&out, uint32_t(hash));
    put_u32(&out, uint32_t(hash >> 32));
    return out;
}

std::string nnue_net_id(const NetParameters& net) {
    const std::string bytes = nnue_write(net);
    const uint64_t hash = nnue_checksum(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() - 8);
    char text[20];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}
