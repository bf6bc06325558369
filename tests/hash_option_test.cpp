// The "Hash" and "Pawn Hash" options as a GUI uses them: a value that is no size, or a size that
// cannot be had, is reported and the engine goes on with the table it has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_process.h"

namespace {

constexpr int TIMEOUT_MS = 10000;

struct OptionCase {
    const char* command;
    const char* reply;  // the one line answered before readyok, or null for none
};

// Sends each command to a fresh engine and expects the reply, and only it, before readyok; after
// a reply a search still runs on the table that was kept. The replies are logged too.
void expect_replies(const std::vector<OptionCase>& cases) {
    EngineProcess engine;
    ASSERT_TRUE(engine_start(&engine, CORVINET_ENGINE_PATH));
    ASSERT_TRUE(engine_read_until(&engine, "Use Universal Chess Interface(UCI) commands", TIMEOUT_MS));
    for (const OptionCase& c : cases) {
        ASSERT_TRUE(engine_send(&engine, c.command));
        ASSERT_TRUE(engine_send(&engine, "isready"));
        std::vector<std::string> seen;
        ASSERT_TRUE(engine_read_until(&engine, "readyok", TIMEOUT_MS, &seen)) << c.command;
        std::vector<std::string> expected;
        if (c.reply) expected.push_back(c.reply);
        expected.push_back("readyok");
        EXPECT_EQ(seen, expected) << c.command;
        if (c.reply) {
            ASSERT_TRUE(engine_send(&engine, "go depth 5"));
            EXPECT_TRUE(engine_read_until(&engine, "bestmove ", TIMEOUT_MS, nullptr, 1)) << c.command;
            EXPECT_TRUE(engine_read_until(&engine, "", TIMEOUT_MS));  // the blank line after it
        }
    }
    ASSERT_TRUE(engine_send(&engine, "quit"));
    EXPECT_EQ(engine_wait(&engine, TIMEOUT_MS), 0);
    const std::string log = engine_read_file(&engine, "logfile.txt");
    for (const OptionCase& c : cases) {
        if (c.reply) {
            EXPECT_NE(log.find(std::string(c.reply) + "\n"), std::string::npos) << "logged too: " << c.reply;
        }
    }
    engine_stop(&engine);
}

constexpr const char* NO_TABLE_MEMORY = "info string Not enough memory to allocate transposition table.";
constexpr const char* NO_PAWN_MEMORY = "info string Not enough memory to allocate pawn table.";

// A value that is no size (below 1, not a number) is refused with the value in use named; one
// below the smallest table gets the smallest; one the machine cannot provide is reported.
TEST(HashOption, BadAndImpossibleSizesAreReportedAndTheEngineGoesOn) {
    expect_replies({
        {"setoption name Hash value 1000000", NO_TABLE_MEMORY},
        {"setoption name Hash value -1", "info string Hash must be 1 or more: it stays 32"},
        {"setoption name Hash value -5", "info string Hash must be 1 or more: it stays 32"},
        {"setoption name Hash value 99999999999999999999", NO_TABLE_MEMORY},
        {"setoption name Hash value 0", "info string Hash must be 1 or more: it stays 32"},
        {"setoption name Hash value abc", "info string Hash must be 1 or more: it stays 32"},
        {"setoption name Hash value 64", nullptr},
        {"setoption name Hash value -5", "info string Hash must be 1 or more: it stays 64"},
        {"setoption name Hash value 1", "info string Hash 1 is below the smallest table: using 16 MB"},
        {"setoption name Hash value 15", "info string Hash 15 is below the smallest table: using 16 MB"},
        {"setoption name Hash value 16", nullptr},
        {"setoption name Clear Hash", nullptr},
        {"ucinewgame", nullptr},
    });
}

TEST(PawnHashOption, ImpossibleSizesAreReportedAndTheEngineGoesOn) {
    expect_replies({
        {"setoption name Pawn Hash value 1000000", NO_PAWN_MEMORY},
        {"setoption name Pawn Hash value -1", NO_PAWN_MEMORY},
        {"setoption name Pawn Hash value 99999999999999999999", NO_PAWN_MEMORY},
        {"setoption name Pawn Hash value 0", nullptr},
        {"setoption name Pawn Hash value 1", nullptr},
        {"setoption name Pawn Hash value 128", nullptr},
        {"setoption name Pawn Hash value 2000000", NO_PAWN_MEMORY},
        {"position startpos moves e2e4 e7e5", nullptr},
    });
}

}  // namespace
