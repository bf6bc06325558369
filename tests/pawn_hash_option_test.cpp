// The "Pawn Hash" option as a GUI uses it: a size that cannot be had is reported and the
// engine goes on with the pawn table it has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_process.h"

namespace {

// Drives one running engine over its text protocol. Each command is followed by isready, and the
// lines read up to readyok must match exactly, so an unexpected line fails as surely as a missing
// one. The cases share the engine and run in order, so each size is set on whatever the earlier
// ones left behind.
constexpr int TIMEOUT_MS = 10000;
const char* NO_MEMORY = "info string Not enough memory to allocate pawn table.";

TEST(PawnHashOption, ImpossibleSizesAreReportedAndTheEngineGoesOn) {
    EngineProcess engine;
    ASSERT_TRUE(engine_start(&engine, CORVINET_ENGINE_PATH));
    ASSERT_TRUE(engine_read_until(&engine, "Use Universal Chess Interface(UCI) commands", TIMEOUT_MS));
    // Refusals stand both before and after sizes that succeed, and the closing position command
    // must be taken without a line of output.
    const struct {
        const char* command;
        bool reported;
    } cases[] = {
        {"setoption name Pawn Hash value 1000000", true},
        {"setoption name Pawn Hash value -1", true},
        {"setoption name Pawn Hash value 99999999999999999999", true},
        {"setoption name Pawn Hash value 0", false},
        {"setoption name Pawn Hash value 1", false},
        {"setoption name Pawn Hash value 128", false},
        {"setoption name Pawn Hash value 2000000", true},
        {"position startpos moves e2e4 e7e5", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(engine_send(&engine, c.command));
        ASSERT_TRUE(engine_send(&engine, "isready"));
        std::vector<std::string> seen;
        ASSERT_TRUE(engine_read_until(&engine, "readyok", TIMEOUT_MS, &seen)) << c.command;
        std::vector<std::string> expected;
        if (c.reported) expected.push_back(NO_MEMORY);
        expected.push_back("readyok");
        EXPECT_EQ(seen, expected) << c.command;
    }
    ASSERT_TRUE(engine_send(&engine, "quit"));
    EXPECT_EQ(engine_wait(&engine, TIMEOUT_MS), 0);
    // Read once the process has ended, so that nothing more can be written to the log.
    const std::string log = engine_read_file(&engine, "logfile.txt");
    EXPECT_NE(log.find(std::string(NO_MEMORY) + "\n"), std::string::npos) << "the message is logged too";
    engine_stop(&engine);
}

}  // namespace
