// The "Hash" option as a GUI uses it: a size the machine cannot give is reported and the
// engine goes on with a working table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_process.h"

namespace {

constexpr int TIMEOUT_MS = 10000;
const char* NO_MEMORY = "info string Not enough memory to allocate transposition table.";

TEST(HashOption, ImpossibleSizesAreReportedAndTheEngineGoesOn) {
    EngineProcess engine;
    ASSERT_TRUE(engine_start(&engine, CORVINET_ENGINE_PATH));
    ASSERT_TRUE(engine_read_until(&engine, "Use Universal Chess Interface(UCI) commands", TIMEOUT_MS));
    struct Case {
        const char* command;
        bool reported;
    };
    const Case cases[] = {
        {"setoption name Hash value 1000000", true},
        {"setoption name Hash value -1", true},
        {"setoption name Hash value 99999999999999999999", true},
        {"setoption name Hash value 0", false},
        {"setoption name Hash value 64", false},
        {"setoption name Clear Hash", false},
        {"ucinewgame", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(engine_send(&engine, c.command));
        ASSERT_TRUE(engine_send(&engine, "isready"));
        std::vector<std::string> seen;
        ASSERT_TRUE(engine_read_until(&engine, "readyok", TIMEOUT_MS, &seen)) << c.command;
        std::vector<std::string> expected;
        if (c.reported) expected.push_back(NO_MEMORY);
        expected.push_back("readyok");
        EXPECT_EQ(seen, expected) << c.command;
        if (c.reported) {
            // The search runs on the table that was kept.
            ASSERT_TRUE(engine_send(&engine, "go depth 5"));
            EXPECT_TRUE(engine_read_until(&engine, "bestmove ", TIMEOUT_MS, nullptr, 1)) << c.command;
            EXPECT_TRUE(engine_read_until(&engine, "", TIMEOUT_MS));  // the blank line after it
        }
    }
    ASSERT_TRUE(engine_send(&engine, "quit"));
    EXPECT_EQ(engine_wait(&engine, TIMEOUT_MS), 0);
    std::string log = engine_read_file(&engine, "logfile.txt");
    EXPECT_NE(log.find(std::string(NO_MEMORY) + "\n"), std::string::npos) << "the message is logged too";
    engine_stop(&engine);
}

}  // namespace
