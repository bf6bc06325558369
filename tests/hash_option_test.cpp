// The "Hash" and "Pawn Hash" options as a GUI uses them: a size that cannot be had is reported
// and the engine goes on with the table it has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_process.h"

namespace {

constexpr int TIMEOUT_MS = 10000;

struct OptionCase {
    const char* command;
    bool reported;  // answered by the no-memory message
};

// Sends each command to a fresh engine and expects the message, and only it, before readyok
// where the case says so; after a reported size a search still runs on the table that was
// kept. The message is logged too.
void expect_refusals_reported(const char* no_memory, const std::vector<OptionCase>& cases) {
    EngineProcess engine;
    ASSERT_TRUE(engine_start(&engine, CORVINET_ENGINE_PATH));
    ASSERT_TRUE(engine_read_until(&engine, "Use Universal Chess Interface(UCI) commands", TIMEOUT_MS));
    for (const OptionCase& c : cases) {
        ASSERT_TRUE(engine_send(&engine, c.command));
        ASSERT_TRUE(engine_send(&engine, "isready"));
        std::vector<std::string> seen;
        ASSERT_TRUE(engine_read_until(&engine, "readyok", TIMEOUT_MS, &seen)) << c.command;
        std::vector<std::string> expected;
        if (c.reported) expected.push_back(no_memory);
        expected.push_back("readyok");
        EXPECT_EQ(seen, expected) << c.command;
        if (c.reported) {
            ASSERT_TRUE(engine_send(&engine, "go depth 5"));
            EXPECT_TRUE(engine_read_until(&engine, "bestmove ", TIMEOUT_MS, nullptr, 1)) << c.command;
            EXPECT_TRUE(engine_read_until(&engine, "", TIMEOUT_MS));  // the blank line after it
        }
    }
    ASSERT_TRUE(engine_send(&engine, "quit"));
    EXPECT_EQ(engine_wait(&engine, TIMEOUT_MS), 0);
    const std::string log = engine_read_file(&engine, "logfile.txt");
    EXPECT_NE(log.find(std::string(no_memory) + "\n"), std::string::npos) << "the message is logged too";
    engine_stop(&engine);
}

TEST(HashOption, ImpossibleSizesAreReportedAndTheEngineGoesOn) {
    expect_refusals_reported("info string Not enough memory to allocate transposition table.",
                             {
                                 {"setoption name Hash value 1000000", true},
                                 {"setoption name Hash value -1", true},
                                 {"setoption name Hash value 99999999999999999999", true},
                                 {"setoption name Hash value 0", false},
                                 {"setoption name Hash value 64", false},
                                 {"setoption name Clear Hash", false},
                                 {"ucinewgame", false},
                             });
}

TEST(PawnHashOption, ImpossibleSizesAreReportedAndTheEngineGoesOn) {
    expect_refusals_reported("info string Not enough memory to allocate pawn table.",
                             {
                                 {"setoption name Pawn Hash value 1000000", true},
                                 {"setoption name Pawn Hash value -1", true},
                                 {"setoption name Pawn Hash value 99999999999999999999", true},
                                 {"setoption name Pawn Hash value 0", false},
                                 {"setoption name Pawn Hash value 1", false},
                                 {"setoption name Pawn Hash value 128", false},
                                 {"setoption name Pawn Hash value 2000000", true},
                                 {"position startpos moves e2e4 e7e5", false},
                             });
}

}  // namespace
