/*
 * Supplies the net tests with shapes to loop over, seeded random nets of them, and their names as
 * text.
 */
#include "net_shape_support.h"

#include <random>
#include <string>

std::vector<NetShape> every_net_shape() {
    std::vector<NetShape> shapes = {NNUE_DEFAULT_SHAPE};
    // The default already heads the list, so it is skipped here; a repeat would give two
    // parameterised tests one name.
    for (int hidden : NNUE_HIDDEN_SIZES)
        for (NnueFeatureSet set : NNUE_FEATURE_SETS)
            if (!(NetShape{hidden, set} == NNUE_DEFAULT_SHAPE)) shapes.push_back({hidden, set});
    return shapes;
}

std::unique_ptr<NetParameters> random_net(NetShape shape, uint32_t seed, const RandomNetRanges& ranges) {
    auto net = std::make_unique<NetParameters>(shape);
    // One generator feeds all four loops in turn, so reordering them changes every seed's net.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> feature(-ranges.feature, ranges.feature), output(-ranges.output, ranges.output);
    for (int16_t& w : net->feature_weights) w = int16_t(feature(random));
    // The default ranges give 0 to 120.
    for (int16_t& b : net->feature_bias) b = int16_t(feature(random) + ranges.bias_offset);
    for (int16_t& w : net->output_weights) w = int16_t(output(random));
    for (int32_t& b : net->output_bias) b = output(random) * ranges.output_bias_scale;
    return net;
}

std::string shape_label(NetShape shape) {
    std::string label = std::to_string(shape.hidden) + "_" + nnue_feature_set_info(shape.features).name;
    // GoogleTest parameter names allow no hyphens.
    for (char& c : label)
        if (c == '-') c = '_';
    return label;
}

void PrintTo(const NetShape& shape, std::ostream* out) { *out << nnue_shape_name(shape); }
