// The search's two parameter sets, each with the tables built from its values: the hand-tuned
// evaluation's and the learned evaluation's net's. A search reads the one its engine started it
// with through its thread record (SearchThread::params), chosen with the net.
#pragma once

#include "search/margins.h"
#include "search/params.h"
#include "search/stats.h"

// A set's values and the tables built from them.
struct ParamSet : SearchParams {
    ReductionTable lmr_pv;  // principal-variation nodes
    ReductionTable lmr_zw;  // zero-window nodes
    FutilityTable futility;
};

// Sets *set to values and builds its tables from them.
void build_param_set(ParamSet* set, const SearchParams& values);

// The hand-tuned evaluation's set (HAND_TUNED_PARAMS), built on first use and only read after.
const ParamSet& hand_param_set();
// The net's set as it starts (NET_PARAMS), built on first use and only read after: the set of
// every engine whose net set no tuning option has changed (Engine::set_net_params).
const ParamSet& net_param_set();

// Builds both sets now rather than at their first use (start-up calls it through
// init_search_tables).
void build_param_sets();
