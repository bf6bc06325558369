// The net's parameter set as a tuner sees it.
#include "search/tuned_params.h"

#include <cstdio>

namespace {

constexpr double R_END = 0.002;  // the usual final learning rate
constexpr bool SPSA = true;
// Passed as the spsa argument of a row whose value is compared by a match; rows that leave the
// argument out get SPSA.
constexpr bool BY_MATCH = false;

// Every row gets the same r_end, R_END, so a row states only its own c_end. Being constexpr, it
// lets the table be built at compile time, ready before any dynamic initialiser runs.
constexpr TunedParam tuned(const char* name, int32_t SearchParams::*field, int32_t min, int32_t max, double c_end,
                           bool spsa = SPSA) {
    return TunedParam{name, field, min, max, c_end, R_END, spsa};
}

// Folds ASCII letters only, whatever the locale; other characters pass through unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool same_name(const char* a, const char* b) {
    for (; *a && *b; a++, b++)
        if (lower(*a) != lower(*b)) return false;
    // The loop ends with at least one string used up, so this holds only when both are:
    // "MovesToGo" against "MovesToGoX" compares the terminator with 'X' and fails.
    return *a == *b;
}

}  // namespace

// Names must differ by more than case, since the lookup returns the first match.
const TunedParam TUNED_PARAMS[] = {
    tuned("SingularDepth", &SearchParams::singular_depth, 4, 12, 1),
    tuned("SingularMargin", &SearchParams::singular_margin, 2, 80, 4),
    tuned("StaticMarginPerDepth2", &SearchParams::static_margin_per_depth2, 5, 80, 3),
    tuned("RazorExtraMargin", &SearchParams::razor_extra_margin, 0, 400, 15),
    tuned("NullMinDepth", &SearchParams::null_min_depth, 1, 6, 1),
    tuned("NullBaseReduction", &SearchParams::null_base_reduction, 2, 7, 1),
    tuned("NullDepthDivisor", &SearchParams::null_depth_divisor, 2, 12, 1),
    tuned("NullExtraMargin", &SearchParams::null_extra_margin, 0, 400, 15),
    tuned("NullVerifyReduction", &SearchParams::null_verify_reduction, 3, 10, 1),
    tuned("LateMoveBase", &SearchParams::late_move_base, 0, 12, 1),
    tuned("FutilityMaxDepth", &SearchParams::futility_max_depth, 3, 12, 1),
    tuned("BadCaptureReductionSpared", &SearchParams::bad_capture_reduction_spared, 0, 5, 1),
    tuned("FutilityMarginPerDepth2", &SearchParams::futility_margin_per_depth2, 5, 60, 3),
    tuned("FutilityMarginBase", &SearchParams::futility_margin_base, 0, 150, 8),
    tuned("LmrPvDivisor", &SearchParams::lmr_pv_divisor, 300, 1500, 40),
    tuned("LmrPvOffset", &SearchParams::lmr_pv_offset, -100, 200, 10),
    tuned("LmrZwDivisor", &SearchParams::lmr_zw_divisor, 200, 800, 20),
    tuned("LmrZwOffset", &SearchParams::lmr_zw_offset, 0, 300, 10),
    tuned("AspirationMinDepth", &SearchParams::aspiration_min_depth, 2, 10, 1),
    tuned("AspirationHalfWidth", &SearchParams::aspiration_half_width, 5, 60, 3),
    tuned("AspirationStep", &SearchParams::aspiration_step, 5, 100, 4),
    tuned("EasyMoveTimeDivisor", &SearchParams::easy_move_time_divisor, 2, 20, 1),
    tuned("EasyMoveWideMargin", &SearchParams::easy_move_wide_margin, 50, 400, 15),
    tuned("EasyMoveNarrowMargin", &SearchParams::easy_move_narrow_margin, 20, 200, 6),
    tuned("MovesToGo", &SearchParams::moves_to_go, 15, 60, 2),
    tuned("HardLimitPercent", &SearchParams::hard_limit_percent, 20, 80, 3),
    tuned("FiftyMoveFade", &SearchParams::fifty_move_fade, 0, 100, 10, BY_MATCH),
};
// Counted here because the header declares the array without a bound, so sizeof cannot be applied
// to it elsewhere.
const size_t TUNED_PARAM_COUNT = sizeof(TUNED_PARAMS) / sizeof(TUNED_PARAMS[0]);

// The name must not be null. The result points into the constant table, so it stays valid and is
// not to be freed.
const TunedParam* find_tuned_param(const char* name) {
    for (const TunedParam& param : TUNED_PARAMS)
        if (same_name(param.name, name)) return &param;
    return nullptr;
}

// The spsa flag is not consulted here; a caller wanting only SPSA values tests it first.
std::string spsa_line(const TunedParam& param, const SearchParams& values) {
    // The longest name has 25 characters, so a full line fits; snprintf would cut a longer one
    // short.
    char text[160];
    // The current value is read from values through the member pointer. LmrZwOffset holding 120
    // gives "LmrZwOffset, int, 120, 0, 300, 10, 0.002".
    std::snprintf(text, sizeof text, "%s, int, %d, %d, %d, %g, %g", param.name, int(values.*param.field), int(param.min),
                  int(param.max), param.c_end, param.r_end);
    return text;
}
