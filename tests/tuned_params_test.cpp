// The net's parameter set as a tuner sees it: every value of the set named once, in its order,
// with a range that holds both sets' values and steps that fit the range; names found in any case,
// none the beginning of another; the SPSA input line of a value.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "search/params.h"
#include "search/tuned_params.h"

namespace {

// The address of a value within a set, for the order of the fields.
size_t field_offset(int32_t SearchParams::*field) {
    static const SearchParams values{};
    return size_t(reinterpret_cast<const char*>(&(values.*field)) - reinterpret_cast<const char*>(&values));
}

TEST(TunedParams, NameEveryValueOnceInTheOrderOfTheSet) {
    ASSERT_EQ(TUNED_PARAM_COUNT * sizeof(int32_t), sizeof(SearchParams)) << "a value without a name, or one named twice";
    for (size_t i = 0; i < TUNED_PARAM_COUNT; i++)
        EXPECT_EQ(field_offset(TUNED_PARAMS[i].field), i * sizeof(int32_t)) << TUNED_PARAMS[i].name;
}

TEST(TunedParams, RangesHoldBothSetsAndStepsFitTheRanges) {
    for (size_t i = 0; i < TUNED_PARAM_COUNT; i++) {
        const TunedParam& p = TUNED_PARAMS[i];
        EXPECT_LT(p.min, p.max) << p.name;
        EXPECT_GE(HAND_TUNED_PARAMS.*p.field, p.min) << p.name;
        EXPECT_LE(HAND_TUNED_PARAMS.*p.field, p.max) << p.name;
        EXPECT_GE(NET_PARAMS.*p.field, p.min) << p.name;
        EXPECT_LE(NET_PARAMS.*p.field, p.max) << p.name;
        EXPECT_GT(p.c_end, 0) << p.name;
        EXPECT_LE(2 * p.c_end, p.max - p.min) << p.name << ": the last step spans the range";
        EXPECT_GT(p.r_end, 0) << p.name;
    }
    // The values the search divides by can never be 0.
    for (int32_t SearchParams::*divisor : {&SearchParams::null_depth_divisor, &SearchParams::lmr_pv_divisor,
                                           &SearchParams::lmr_zw_divisor, &SearchParams::easy_move_time_divisor,
                                           &SearchParams::moves_to_go}) {
        for (size_t i = 0; i < TUNED_PARAM_COUNT; i++) {
            if (TUNED_PARAMS[i].field == divisor) {
                EXPECT_GT(TUNED_PARAMS[i].min, 0) << TUNED_PARAMS[i].name;
            }
        }
    }
}

// "setoption" finds an option by the start of the text after "name": no name may begin another.
TEST(TunedParams, NoNameBeginsAnother) {
    std::set<std::string> lower;
    for (size_t i = 0; i < TUNED_PARAM_COUNT; i++) {
        std::string name = TUNED_PARAMS[i].name;
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        lower.insert(name);
    }
    ASSERT_EQ(lower.size(), TUNED_PARAM_COUNT);
    for (const std::string& a : lower) {
        for (const std::string& b : lower) {
            if (a != b) {
                EXPECT_NE(b.rfind(a, 0), 0u) << a << " begins " << b;
            }
        }
    }
}

TEST(TunedParams, FoundByNameInAnyCase) {
    const struct {
        const char* name;
        int32_t SearchParams::*field;
    } cases[] = {
        {"SingularMargin", &SearchParams::singular_margin},
        {"singularmargin", &SearchParams::singular_margin},
        {"LMRZWDIVISOR", &SearchParams::lmr_zw_divisor},
        {"FiftyMoveFade", &SearchParams::fifty_move_fade},
        {"SingularMargi", nullptr},
        {"SingularMarginX", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const TunedParam* found = find_tuned_param(c.name);
        if (!c.field) {
            EXPECT_EQ(found, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->field, c.field) << c.name;
    }
}

TEST(TunedParams, SpsaLinesGiveNameValueRangeAndSteps) {
    SearchParams values = NET_PARAMS;
    values.singular_margin = 27;
    EXPECT_EQ(spsa_line(*find_tuned_param("SingularMargin"), values), "SingularMargin, int, 27, 2, 80, 4, 0.002");
    EXPECT_EQ(spsa_line(*find_tuned_param("LmrPvOffset"), values), "LmrPvOffset, int, 57, -100, 200, 10, 0.002");
    // The fifty-move fade is compared by a match, not tuned.
    EXPECT_FALSE(find_tuned_param("FiftyMoveFade")->spsa);
}

}  // namespace
