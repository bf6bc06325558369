#include "nnue/active_net.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "nnue/embedded_net.h"

namespace {

// The built-in net and its name, read once.
struct BuiltInNet {
    NetParameters parameters;
    std::string name;
};

BuiltInNet read_built_in() {
    BuiltInNet net;
    std::string error;
    if (!nnue_read(NNUE_EMBEDDED_NET, NNUE_EMBEDDED_NET_SIZE, &net.parameters, &error)) {
        std::fprintf(stderr, "the built-in net is damaged (%s)\n", error.c_str());
        std::abort();
    }
    net.name = "built-in net " + nnue_net_id(net.parameters);
    return net;
}

const BuiltInNet& built_in() {
    static const BuiltInNet net = read_built_in();
    return net;
}

// The bytes of the net file at path; false with the reason when it is no file a net can be read
// from or is larger than a net of any shape.
bool read_net_bytes(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
    std::error_code code;
    if (!std::filesystem::exists(path, code)) {
        *error = "no such file";
        return false;
    }
    if (!std::filesystem::is_regular_file(path, code)) {
        *error = "not a regular file";
        return false;
    }
    // The size is checked before anything is read, so that a large file of another kind is not
    // read into memory; the header then says what size a net of its shape has.
    const uintmax_t size = std::filesystem::file_size(path, code);
    if (code || size > NNUE_MAX_FILE_BYTES) {
        char text[120];
        std::snprintf(text, sizeof text, "wrong size: %ju bytes, more than a net of any shape this engine runs (%zu)",
                      code ? uintmax_t(0) : size, NNUE_MAX_FILE_BYTES);
        *error = text;
        return false;
    }
    bytes->resize(size);
    std::ifstream file(path, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(bytes->data()), std::streamsize(bytes->size()))) {
        *error = "cannot be read";
        return false;
    }
    return true;
}

}  // namespace

const NetParameters& nnue_built_in_net() { return built_in().parameters; }

const std::string& ActiveNet::name() const { return file_net_ ? file_name_ : built_in().name; }

void ActiveNet::use_built_in() {
    file_net_.reset();
    file_name_.clear();
}

bool ActiveNet::load_file(const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!read_net_bytes(path, &bytes, error)) return false;
    auto parameters = std::make_unique<NetParameters>();
    if (!nnue_read(bytes.data(), bytes.size(), parameters.get(), error)) return false;
    file_name_ = path + " (net " + nnue_net_id(*parameters);
    if (!(parameters->shape == nnue_built_in_net().shape)) file_name_ += ", " + nnue_shape_name(parameters->shape);
    file_name_ += ")";
    file_net_ = std::move(parameters);
    return true;
}
