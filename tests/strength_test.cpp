// Limited playing strength: the rating scale and the choice of the move to play among the scored
// root moves.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "search/state.h"
#include "search/strength.h"

namespace {

// A fixed sequence of random words, so that every run of a test sees the same choices.
uint64_t test_random_state = 1;
// A linear congruential generator modulo 2^64. Its lowest bits repeat after short periods, so the
// shift drops eleven of them. The state is global because strength_choose takes a plain function
// without arguments.
uint64_t test_random_word() {
    test_random_state = test_random_state * 6364136223846793005ULL + 1442695040888963407ULL;
    return test_random_state >> 11;
}

constexpr int MATE_IN_ONE = SCORE_INF - 1;
constexpr int MATED_IN_TWO = -(SCORE_INF - 2);
constexpr int TRIALS = 5000;

// How often each index is chosen over TRIALS choices.
std::vector<int> choice_counts(const std::vector<int>& scores, const std::vector<int>& exact, int spread) {
    // Restarting the sequence makes the counts of a case independent of the cases run before it.
    test_random_state = 1;
    std::vector<int> counts(scores.size(), 0);
    for (int t = 0; t < TRIALS; t++) {
        int i = strength_choose(scores.data(), exact.data(), int(scores.size()), spread, test_random_word);
        EXPECT_GE(i, 0);
        EXPECT_LT(i, int(scores.size()));
        // EXPECT reports a bad index but does not stop, so this check keeps the count inside the
        // vector.
        if (i >= 0 && i < int(scores.size())) counts[size_t(i)]++;
    }
    return counts;
}

// With a best of 0 and a spread of 150, -100 and -50 may be played and -300 may not. In the mated
// rows the spread would let the worse move in by score: 40000 covers the whole gap and 100 covers
// a difference of 2, so the mate rules must keep it out.
TEST(StrengthChoice, OnlyMovesWithinTheSpreadOfTheBestExactScoreAreEverPlayed) {
    struct Case {
        const char* name;
        std::vector<int> scores;
        std::vector<int> exact;
        int spread;
        std::vector<int> allowed;  // 1 where the move may be chosen
    } cases[] = {
        {"no spread plays the best", {10, 50, 40}, {1, 1, 1}, 0, {0, 1, 0}},
        {"a move beyond the spread", {0, -100, -300, -50}, {1, 1, 1, 1}, 150, {1, 1, 0, 1}},
        {"a bound is never played", {0, 90, -20}, {1, 0, 1}, 150, {1, 0, 1}},
        {"a mate found is always played", {30, MATE_IN_ONE, 20}, {1, 1, 1}, 220, {0, 1, 0}},
        {"a mated move is never played beside one that is not", {MATED_IN_TWO, -200}, {1, 1}, 40000, {0, 1}},
        {"when every move is mated, the longest defence", {MATED_IN_TWO, MATED_IN_TWO + 2}, {1, 1}, 100, {0, 1}},
    };
    for (const Case& c : cases) {
        std::vector<int> counts = choice_counts(c.scores, c.exact, c.spread);
        for (size_t i = 0; i < counts.size(); i++) {
            if (c.allowed[i])
                EXPECT_GT(counts[i], 0) << c.name << ": move " << i << " is never chosen";
            else
                EXPECT_EQ(counts[i], 0) << c.name << ": move " << i << " is chosen";
        }
    }
}

TEST(StrengthChoice, BetterMovesArePlayedMoreOften) {
    // The scores are unsorted, so the order of the counts must come from the score and not from
    // the place in the list. All four lie within 120 of the best, and even the last must be chosen
    // sometimes.
    std::vector<int> counts = choice_counts({-60, 0, -30, -90}, {1, 1, 1, 1}, 120);
    EXPECT_GT(counts[1], counts[2]);
    EXPECT_GT(counts[2], counts[0]);
    EXPECT_GT(counts[0], counts[3]);
    EXPECT_GT(counts[3], 0);
}

TEST(StrengthLevels, DepthAndNodesGrowAndTheSpreadNarrowsWithTheRating) {
    // Starting from the lowest level makes the first round compare it with itself, which the
    // non-strict checks allow.
    StrengthLevel previous = strength_level(STRENGTH_ELO_MIN);
    for (int elo = STRENGTH_ELO_MIN; elo <= STRENGTH_ELO_MAX; elo += 5) {
        StrengthLevel level = strength_level(elo);
        EXPECT_GE(level.max_depth, 2) << elo;  // two plies see a mate in one on either side
        EXPECT_GE(level.max_depth, previous.max_depth) << elo;
        EXPECT_GE(level.max_nodes, previous.max_nodes) << elo;
        EXPECT_LE(level.spread_cp, previous.spread_cp) << elo;
        EXPECT_GE(level.spread_cp, 0) << elo;
        previous = level;
    }
    // With no spread the top rating plays the best move, as the first choice case shows.
    EXPECT_EQ(strength_level(STRENGTH_ELO_MAX).spread_cp, 0);
    // The loop would also accept a scale that never changes; these two strict checks rule that
    // out.
    EXPECT_GT(strength_level(STRENGTH_ELO_MIN).spread_cp, strength_level(2000).spread_cp);
    EXPECT_LT(strength_level(STRENGTH_ELO_MIN).max_nodes, strength_level(2000).max_nodes);
}

TEST(StrengthLevels, RatingsOutsideTheRangeTakeTheNearestEnd) {
    // INT32_MAX also shows that the rating is limited before any arithmetic that could overflow.
    struct Case {
        int elo;
        int same_as;
    } cases[] = {{-5, STRENGTH_ELO_MIN}, {1000, STRENGTH_ELO_MIN}, {3500, STRENGTH_ELO_MAX}, {INT32_MAX, STRENGTH_ELO_MAX}};
    for (const Case& c : cases) {
        StrengthLevel a = strength_level(c.elo);
        StrengthLevel b = strength_level(c.same_as);
        EXPECT_EQ(a.max_depth, b.max_depth) << c.elo;
        EXPECT_EQ(a.max_nodes, b.max_nodes) << c.elo;
        EXPECT_EQ(a.spread_cp, b.spread_cp) << c.elo;
    }
}

}  // namespace
