// The net's parameter set as a tuner sees it: each value's name (the tuning build's UCI option),
// its range and its SPSA step sizes, and the SPSA input line that gives them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "search/params.h"

// Whether this build exposes the net's set as UCI options (configured with -DCORVINET_TUNE=ON;
// never a release).
#ifndef CORVINET_TUNE
#define CORVINET_TUNE 0
#endif
constexpr bool TUNING_IN_BUILD = CORVINET_TUNE != 0;

// One value of the set: the option's name, the field, the range a tuner keeps it in, and the
// final perturbation and learning rate of an SPSA run (c_end: a step that changes the strength by a
// few Elo; r_end: about 0.002). A value not tuned by SPSA (spsa false: it is compared by a match
// instead) has no SPSA line.
struct TunedParam {
    const char* name;
    int32_t SearchParams::*field;
    int32_t min;
    int32_t max;
    double c_end;
    double r_end;
    bool spsa;
};

// Every value of SearchParams, in the order of the struct.
extern const TunedParam TUNED_PARAMS[];
extern const size_t TUNED_PARAM_COUNT;

// The value of that name, compared without regard to case; null when none has it.
const TunedParam* find_tuned_param(const char* name);

// The SPSA input line of a value as the set holds it: "name, int, value, min, max, c_end, r_end".
std::string spsa_line(const TunedParam& param, const SearchParams& values);
