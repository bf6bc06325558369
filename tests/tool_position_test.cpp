// The "key" and "fen" tool commands, run as the built program in a scratch directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board/fen.h"
#include "position_test_helpers.h"
#include "tool_run_support.h"

namespace {

// Runs the built tools with a FEN in several spellings and compares what comes back on standard
// output and as the exit code. Accepted positions are checked against literal text, so a changed
// digit, letter case or line end fails them. Refused positions must give their message on standard
// output together with a failing code. The tests share no state, since each run gets a temporary
// directory of its own.
TEST(ToolPosition, KeyOfQuotedOrSplitFen) {
    char expected[64];
    const Position start = position_from(START_FEN);
    // The full key is a literal, so any change to the hashing shows here, while the pawn key comes
    // from the board code linked into this test. The format pads to 16 upper-case digits, and the
    // cast supplies the exact type it demands.
    std::snprintf(expected, sizeof expected, "key 0x463B96181691FC9C\npawn_key 0x%016llX\n",
                  (unsigned long long)start.pawn_key);
    const std::string arguments[] = {
        "key 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'",
        "key rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "key rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    };
    for (const std::string& a : arguments) {
        const ToolRun run = run_tools(a);
        EXPECT_EQ(run.exit_code, 0) << a;
        EXPECT_EQ(run.output, expected) << a;
    }
    // Small keys keep their leading zeros.
    const ToolRun run = run_tools("key 'rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4'");
    EXPECT_EQ(run.exit_code, 0);
    // "key " is 4 characters, "0x" 2, the digits 16 and the line end 1: 23 in all, which leaves
    // the pawn key line out of the comparison.
    EXPECT_EQ(run.output.substr(0, 23), "key 0x00FDD303C946BDD9\n");
}

TEST(ToolPosition, FenWritesTheFourFields) {
    const ToolRun run = run_tools("fen r3k2r/8/8/8/4Pp2/8/8/R3K2R b Kq e3 7 40");
    EXPECT_EQ(run.exit_code, 0);
    // The clocks 7 and 40 are accepted on input but do not come back.
    EXPECT_EQ(run.output, "r3k2r/8/8/8/4Pp2/8/8/R3K2R b Kq e3\n");
}

TEST(ToolPosition, BadFenIsReportedWithAFailingExitCode) {
    struct Case {
        const char* arguments;
        const char* output;
    };
    const Case cases[] = {
        {"key 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1'", "info string FEN Error 1!\n"},
        {"fen 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1'", "info string FEN Error: x\n"},
        {"fen '8/8/8/8/8/8/8/8 w - -'", "info string FEN Error: each side needs exactly one king\n"},
        {"key", ""},
    };
    for (const Case& c : cases) {
        const ToolRun run = run_tools(c.arguments);
        EXPECT_NE(run.exit_code, 0) << c.arguments;
        // A bare "key" has no FEN to complain about, so its standard output must stay empty.
        EXPECT_EQ(run.output, c.output) << c.arguments;
    }
}

// Every tool that reads a FEN refuses what "position fen" refuses, with the same message and a
// failing exit code: a side to move that could take the king, a rank of fewer than 8 squares.
TEST(ToolPosition, ToolsRefuseWhatTheEngineRefuses) {
    const char* KING_TAKEN = "info string FEN Error: the side to move can take the king";
    const char* SHORT_RANK = "info string FEN Error: fewer than 8 squares on a rank";
    struct Case {
        const char* arguments;
        const char* first_line;
    };
    const Case cases[] = {
        {"fen 'R3k3/8/8/8/8/8/8/4K3 w - - 0 1'", KING_TAKEN},
        {"fen R3k3/8/8/8/8/8/8/4K3 w - - 0 1", KING_TAKEN},
        {"key 'R3k3/8/8/8/8/8/8/4K3 w - - 0 1'", KING_TAKEN},
        {"eval 'R3k3/8/8/8/8/8/8/4K3 w - - 0 1'", KING_TAKEN},
        {"perft 1 'R3k3/8/8/8/8/8/8/4K3 w - - 0 1'", KING_TAKEN},
        {"perft --chess960 1 'R3k3/8/8/8/8/8/8/4K3 w - - 0 1'", KING_TAKEN},
        {"fen 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1'", SHORT_RANK},
        {"perft 1 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1'", SHORT_RANK},
        {"key 'k/8/8/8/8/8/8/K w - - 0 1'", SHORT_RANK},
    };
    for (const Case& c : cases) {
        const ToolRun run = run_tools(c.arguments);
        EXPECT_EQ(run.exit_code, 1) << c.arguments;
        // Stops the test here, because lines[0] below must not be read from an empty vector.
        ASSERT_FALSE(run.lines.empty()) << c.arguments;
        EXPECT_EQ(run.lines[0], c.first_line) << c.arguments;
        // Matters for the perft cases: the refusal must come before any count is printed.
        EXPECT_EQ(run.output.find("total"), std::string::npos) << c.arguments;
    }
}

}  // namespace
