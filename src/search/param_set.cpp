// The parameter sets and their tables.
#include "search/param_set.h"

namespace {

// Returns the set by value so that a function-local static const can be initialised in one
// expression.
ParamSet built_param_set(const SearchParams& values) {
    ParamSet set;
    build_param_set(&set, values);
    return set;
}

}  // namespace

void build_param_set(ParamSet* set, const SearchParams& values) {
    // Assigns the base part alone; the three tables match the new values only after the calls
    // below.
    static_cast<SearchParams&>(*set) = values;
    build_reductions(values.lmr_pv_divisor, values.lmr_pv_offset, set->lmr_pv);
    build_reductions(values.lmr_zw_divisor, values.lmr_zw_offset, set->lmr_zw);
    build_futility_margins(values, set->futility);
}

const ParamSet& hand_param_set() {
    static const ParamSet set = built_param_set(HAND_TUNED_PARAMS);
    return set;
}

const ParamSet& net_param_set() {
    static const ParamSet set = built_param_set(NET_PARAMS);
    return set;
}

void build_param_sets() {
    // The returned reference is dropped: the call itself runs the static's one-time
    // initialisation.
    hand_param_set();
    net_param_set();
}
