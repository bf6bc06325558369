/*
 * Finds and lists feature sets by walking NNUE_FEATURE_SETS, so a set added to that table needs no
 * change here.
 */
#include "nnue/features.h"

#include <string>

// An unknown name leaves *set untouched.
bool nnue_feature_set_named(std::string_view name, NnueFeatureSet* set) {
    for (NnueFeatureSet candidate : NNUE_FEATURE_SETS) {
        if (name == nnue_feature_set_info(candidate).name) {
            *set = candidate;
            return true;
        }
    }
    return false;
}

std::string nnue_feature_set_names() {
    std::string names;
    for (NnueFeatureSet set : NNUE_FEATURE_SETS) {
        if (!names.empty()) names += ", ";
        names += nnue_feature_set_info(set).name;
    }
    return names;
}
