// The helper threads of a search on several cores, driven directly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "search/pool.h"
#include "search/tt.h"

namespace {

// Longer than any exit takes, even in a sanitizer build; a hung exit is ended by the alarm.
constexpr unsigned EXIT_ALARM_SECONDS = 20;
constexpr int SMALL_PAWN_HASH_MB = 1;

// A program that ends (exit() or the end of main) while helpers wait for a search, as a test or
// fuzz driver does that never sets the thread count back to 1, must still end.
TEST(HelperPoolDeathTest, ProgramExitsWithHelpersStillWaiting) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(EXIT_ALARM_SECONDS);
            TransTable table;
            ThreadPool pool(&table);
            pool.set_pawn_hash(SMALL_PAWN_HASH_MB);
            pool.set_threads(4);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
