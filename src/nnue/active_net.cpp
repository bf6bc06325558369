#include "nnue/active_net.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "nnue/embedded_net.h"

namespace {

struct ActiveNet {
    std::unique_ptr<NetParameters> parameters;
    std::string name;
};

// Reads the built-in net; the build embeds a net that the loader accepts, which the tests check.
ActiveNet built_in_net() {
    ActiveNet net{std::make_unique<NetParameters>(), ""};
    std::string error;
    if (!nnue_read(NNUE_EMBEDDED_NET, NNUE_EMBEDDED_NET_SIZE, net.parameters.get(), &error)) {
        std::fprintf(stderr, "the built-in net is damaged (%s)\n", error.c_str());
        std::abort();
    }
    net.name = "built-in net " + nnue_net_id(*net.parameters);
    return net;
}

// The built-in net's shape: a file's net is named with its shape where that differs.
NetShape built_in_shape() {
    static const NetShape shape = built_in_net().parameters->shape;
    return shape;
}

ActiveNet& active() {
    static ActiveNet net = built_in_net();
    return net;
}

}  // namespace

const NetParameters& nnue_active_net() { return *active().parameters; }

const std::string& nnue_active_net_name() { return active().name; }

void nnue_use_built_in_net() { active() = built_in_net(); }

bool nnue_load_net_file(const std::string& path, std::string* error) {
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
    std::vector<uint8_t> bytes(size);
    std::ifstream file(path, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
        *error = "cannot be read";
        return false;
    }
    auto parameters = std::make_unique<NetParameters>();
    if (!nnue_read(bytes.data(), bytes.size(), parameters.get(), error)) return false;
    ActiveNet& net = active();
    net.name = path + " (net " + nnue_net_id(*parameters);
    if (!(parameters->shape == built_in_shape())) net.name += ", " + nnue_shape_name(parameters->shape);
    net.name += ")";
    net.parameters = std::move(parameters);
    return true;
}
