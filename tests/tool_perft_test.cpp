// The "perft" tool command, run as the built program in a scratch directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "tool_run_support.h"

namespace {

// The vectors are compared whole, so this pins the order of the lines as well as the counts: the
// eight single pushes, the eight double pushes, the four knight moves, then the closing total,
// with nothing else on standard output.
TEST(ToolPerft, StartPositionDividedByRootMove) {
    const ToolRun run = run_tools("perft 3");
    ASSERT_EQ(run.exit_code, 0);
    const std::vector<std::string> expected = {
        "a2a3 380", "b2b3 420", "c2c3 420", "d2d3 539", "e2e3 599", "f2f3 380", "g2g3 420",
        "h2h3 380", "a2a4 420", "b2b4 421", "c2c4 441", "d2d4 560", "e2e4 600", "f2f4 401",
        "g2g4 421", "h2h4 420", "b1a3 400", "b1c3 440", "g1f3 440", "g1h3 400", "total 8902"};
    EXPECT_EQ(run.lines, expected);
}

TEST(ToolPerft, FenAsOneArgumentOrManyWordsAndEveryPromotion) {
    // In the second form the shell splits the unquoted FEN into four words and both move counters
    // are left out; it must print the same lines as the quoted one.
    for (const char* args : {"perft 1 '8/4P3/8/8/8/8/8/k3K3 w - - 0 1'", "perft 1 8/4P3/8/8/8/8/8/k3K3 w - -"}) {
        const ToolRun run = run_tools(args);
        ASSERT_EQ(run.exit_code, 0) << args;
        // White's pawn on e7 gives four promotions and the king on e1 has five free squares, so 4
        // + 5 = 9 at depth 1.
        const std::vector<std::string> expected = {"e7e8q 1", "e7e8r 1", "e7e8b 1", "e7e8n 1",
                                                   "e1d1 1",  "e1f1 1",  "e1d2 1",  "e1e2 1",
                                                   "e1f2 1",  "total 9"};
        EXPECT_EQ(run.lines, expected) << args;
    }
    const ToolRun kiwipete =
        run_tools("perft 2 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -'");
    ASSERT_EQ(kiwipete.exit_code, 0);
    // One line for each of the 48 root moves, and the total.
    ASSERT_EQ(kiwipete.lines.size(), 49u);
    EXPECT_EQ(kiwipete.lines.back(), "total 2039");
}

TEST(ToolPerft, Chess960FlagReadsFileLetterRightsAndWritesKingTakesRook) {
    // King b1, rook h1: castling puts them on g1 and f1 and is written as the king taking the rook.
    const char* fen = "'4k3/8/8/8/8/8/8/1K5R w H - 0 1'";
    const ToolRun fischer = run_tools(std::string("perft --chess960 1 ") + fen);
    ASSERT_EQ(fischer.exit_code, 0);
    ASSERT_FALSE(fischer.lines.empty());
    EXPECT_NE(std::find(fischer.lines.begin(), fischer.lines.end(), "b1h1 1"), fischer.lines.end());
    // The king has 5 plain moves and the rook 12 (seven up the file, five along the rank), which
    // makes 17; castling is the eighteenth.
    EXPECT_EQ(fischer.lines.back(), "total 18");
    // Without the flag the letter is no right.
    const ToolRun standard = run_tools(std::string("perft 1 ") + fen);
    ASSERT_EQ(standard.exit_code, 0);
    EXPECT_EQ(standard.lines.back(), "total 17");
    const ToolRun deeper = run_tools("perft --chess960 3 'r5kr/8/8/8/8/8/8/R5KR w HAha - 0 1'");
    ASSERT_EQ(deeper.exit_code, 0);
    EXPECT_EQ(deeper.lines.back(), "total 11069");
    // The flag alone does not stand in for the depth.
    EXPECT_EQ(run_tools("perft --chess960").exit_code, 2);
}

TEST(ToolPerft, DepthZeroAndBadArguments) {
    // At depth zero the position itself is the one leaf, so there are no move lines above the
    // total.
    EXPECT_EQ(run_tools("perft 0").lines, std::vector<std::string>{"total 1"});
    // "3x" must not pass as 3: text after the number is refused as well as a missing, negative or
    // too large depth, and standard output stays empty.
    for (const char* args : {"perft", "perft x", "perft -1", "perft 3x", "perft 99"}) {
        const ToolRun run = run_tools(args);
        EXPECT_EQ(run.exit_code, 2) << args;
        EXPECT_TRUE(run.lines.empty()) << args;
    }
}

// The time goes to standard error, with the speed only when the run took long enough for one to
// mean something (10 ms): a run of a few nodes shows none (never "0" or a figure of the clock's
// granularity), one of a hundred million nodes shows it. Which of the two a short run gets is
// read from the time it prints, since a busy machine may hold up even a short run.
TEST(ToolPerft, TheSpeedOnlyWhereTheTimeIsMeasurable) {
    const std::regex time_line(R"(^time (\d+) ms(?: \(too short to measure the speed\)|, ([1-9]\d*) nodes per second)\n$)");
    constexpr long SHORTEST_TIMED_MS = 10;
    const auto speed_shown = [&](const ToolRun& run, const char* args) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(run.errors, m, time_line)) << args << ": " << run.errors;
        if (m.empty()) return false;
        const bool shown = m[2].matched;
        EXPECT_EQ(shown, std::stol(m[1].str()) >= SHORTEST_TIMED_MS) << args << ": " << run.errors;
        return shown;
    };
    for (const char* args : {"perft 0", "perft 1", "perft 2 '8/4P3/8/8/8/8/8/k3K3 w - - 0 1'"}) {
        const ToolRun run = run_tools(args);
        ASSERT_EQ(run.exit_code, 0) << args;
        speed_shown(run, args);
    }
    const ToolRun deep = run_tools("perft 6");  // 119060324 leaves
    ASSERT_EQ(deep.exit_code, 0);
    EXPECT_EQ(deep.lines.back(), "total 119060324");
    EXPECT_TRUE(speed_shown(deep, "perft 6")) << deep.errors;
}

}  // namespace
