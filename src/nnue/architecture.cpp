/*
 * Formats the supported hidden sizes and a net's shape as readable text.
 */
#include "nnue/architecture.h"

std::string nnue_hidden_size_names() {
    std::string names;
    for (int size : NNUE_HIDDEN_SIZES) {
        // Still empty only at the first size, so no comma leads or trails.
        if (!names.empty()) names += ", ";
        names += std::to_string(size);
    }
    return names;
}

std::string nnue_shape_name(NetShape shape) {
    return std::to_string(shape.hidden) + " hidden, " + nnue_feature_set_info(shape.features).name;
}
