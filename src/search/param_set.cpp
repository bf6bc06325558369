// The parameter sets and their tables.
#include "search/param_set.h"

namespace {

// The net's set, which the tuning build's options may change between searches.
ParamSet& net_set() {
    static ParamSet set = [] {
        ParamSet built;
        build_param_set(&built, NET_PARAMS);
        return built;
    }();
    return set;
}

}  // namespace

void build_param_set(ParamSet* set, const SearchParams& values) {
    static_cast<SearchParams&>(*set) = values;
    build_reductions(values.lmr_pv_divisor, values.lmr_pv_offset, set->lmr_pv);
    build_reductions(values.lmr_zw_divisor, values.lmr_zw_offset, set->lmr_zw);
    build_futility_margins(values, set->futility);
}

const ParamSet& hand_param_set() {
    static const ParamSet set = [] {
        ParamSet built;
        build_param_set(&built, HAND_TUNED_PARAMS);
        return built;
    }();
    return set;
}

const ParamSet& net_param_set() { return net_set(); }

void build_param_sets() {
    hand_param_set();
    net_param_set();
}

void set_net_params(const SearchParams& values) { build_param_set(&net_set(), values); }
