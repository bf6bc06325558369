// The time rules of a search under a clock (search/time_rules.h), on fixed clock readings: the
// easy move's two deadlines, the extra time a fall of the score or a changed move earns, and the
// soft deadline moved on no further than the hard limit.
#include <gtest/gtest.h>

#include <cstdint>

#include "search/state.h"
#include "search/time_rules.h"

namespace {

// Well above zero, so a rule that took the raw clock reading for the time spent would see at least
// 100000 ms gone and fail the rows that expect false.
constexpr int64_t START = 100000;  // the clock reading of "go"

// The braces zero whatever is not set here, so a test depends only on the planned time and on the
// distance of its clock reading from START.
SearchLimits limits_of(int64_t time_per_move) {
    SearchLimits limits{};
    limits.time_limited = true;
    limits.time_per_move = time_per_move;
    limits.start_time = START;
    return limits;
}

// With 2000 ms planned: at the end of an iteration the deadline is 2000 / (easy_state × 4) and
// is met on reaching it; at a tick it is 2000 / (2 × easy_state) and is met only past it.
TEST(TimeRules, TheEasyMoveHasTwoDeadlines) {
    struct Case {
        int64_t time_per_move;
        int easy_state;
        int64_t elapsed;
        bool after_iteration;
        bool at_tick;
    };
    // The 1001 ms rows pin the rounding: 1001 / 8 is cut to 125, so 125 ms already meets the
    // iteration deadline, while the tick deadline, 1001 / 4 cut to 250, is missed at 250 ms and
    // met at 251.
    const Case cases[] = {
        {2000, 2, 249, false, false}, {2000, 2, 250, true, false},  {2000, 2, 251, true, false},
        {2000, 2, 500, true, false},  {2000, 2, 501, true, true},   {2000, 1, 499, false, false},
        {2000, 1, 500, true, false},  {2000, 1, 1000, true, false}, {2000, 1, 1001, true, true},
        {1001, 2, 125, true, false},  {1001, 2, 250, true, false},  {1001, 2, 251, true, true},
        {1001, 1, 249, false, false}, {1001, 1, 250, true, false},  {1001, 1, 501, true, true},
    };
    for (const Case& c : cases) {
        const SearchLimits limits = limits_of(c.time_per_move);
        const int64_t now = START + c.elapsed;
        EXPECT_EQ(easy_move_due_after_iteration(limits, c.easy_state, now), c.after_iteration)
            << c.time_per_move << " ms, easy state " << c.easy_state << ", " << c.elapsed << " ms";
        EXPECT_EQ(easy_move_due_at_tick(limits, c.easy_state, now), c.at_tick)
            << c.time_per_move << " ms, easy state " << c.easy_state << ", " << c.elapsed << " ms";
    }
}

// Half of 1001 is cut to 500, and reaching it is enough, unlike the easy move's deadline at a
// tick, which has to be passed.
TEST(TimeRules, HalfThePlannedTimeIsReachedAtItsMillisecond) {
    const SearchLimits limits = limits_of(1001);
    EXPECT_FALSE(past_half_time(limits, START + 499));
    EXPECT_TRUE(past_half_time(limits, START + 500));
    EXPECT_TRUE(past_half_time(limits, START + 5000));
}

// 1000 ms planned.
TEST(TimeRules, AFallOrAChangedMoveEarnsExtraTime) {
    struct Case {
        const char* what;
        int score_before_last, last_score, best_score;
        bool researching, best_move_changed;
        bool goes_on;
        // In ms, and compared only when goes_on is true; the 0 in the other rows is a filler.
        int64_t extra;
    };
    // While best_score is -SCORE_INF the drop runs from score_before_last to last_score,
    // afterwards from last_score to best_score. The expected values fit half the planned time for
    // each full ten points beyond 20: a drop of 75 has five such tens, so 5 × 500 = 2500, and 140
    // has twelve, so 6000. A changed move or a re-search without such a drop earns 500.
    const Case cases[] = {
        {"drop of 50 before any root move", 30, -20, -SCORE_INF, false, false, true, 1500},
        {"drop of 29 before any root move", 30, 1, -SCORE_INF, false, false, false, 0},
        {"a fall before the last iteration counts only before a root move", 300, 0, 0, false, false, false, 0},
        {"drop of 75 in the running iteration", 0, 40, -35, false, false, true, 2500},
        {"drop of 30 in the running iteration", 0, 40, 10, false, false, true, 500},
        {"drop of 29 in the running iteration", 0, 40, 11, false, false, false, 0},
        {"drop of 29 and the best move changed", 0, 40, 11, false, true, true, 500},
        {"steady score, best move changed", 0, 40, 40, false, true, true, 500},
        {"steady score, re-search", 0, 40, 39, true, false, true, 500},
        {"a fall earns more than a changed move", 0, 40, -100, true, true, true, 6000},
        {"steady score, nothing new", 0, 40, 45, false, false, false, 0},
    };
    // A value no row expects as extra time, so finding it afterwards shows that time_extension
    // wrote nothing when it returned false.
    constexpr int64_t UNTOUCHED = -7;
    for (const Case& c : cases) {
        SearchResults r{};
        r.score_before_last = c.score_before_last;
        r.last_score = c.last_score;
        r.best_score = c.best_score;
        r.researching = c.researching;
        r.best_move_changed = c.best_move_changed;
        int64_t extra = UNTOUCHED;
        EXPECT_EQ(time_extension(r, 1000, &extra), c.goes_on) << c.what;
        EXPECT_EQ(extra, c.goes_on ? c.extra : UNTOUCHED) << c.what;
    }
}

TEST(TimeRules, TheSoftDeadlineMovesOnNoFurtherThanTheHardLimit) {
    struct Case {
        int64_t soft, hard, extra, soft_after;
    };
    // With 500 ms of soft time, 2500 more lands exactly on the hard limit, and 9000 more would
    // give 9500 but is held at 3000.
    const Case cases[] = {
        {START + 500, START + 3000, 1000, START + 1500},
        {START + 500, START + 3000, 2500, START + 3000},
        {START + 500, START + 3000, 9000, START + 3000},
        {START + 500, START + 3000, 0, START + 500},
    };
    for (const Case& c : cases) {
        // Made anew for each row, because extend_time changes the soft deadline in place and a
        // shared one would carry the previous row's extension along.
        SearchControl control;
        control.limits.abs_limit = c.hard;
        control.results.time_limit = c.soft;
        extend_time(&control, c.extra);
        EXPECT_EQ(control.results.time_limit, c.soft_after) << c.extra;
    }
}

}  // namespace
