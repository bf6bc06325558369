// The "perft" tool command, run as the built program in a scratch directory.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct PerftRun {
    std::vector<std::string> lines;
    int exit_code;
};

// Runs corvinet-tools with the given argument text (already shell-quoted) in a fresh directory.
PerftRun run_tool(const std::string& arguments) {
    PerftRun run{{}, -1};
    char dir[] = "/tmp/corvinet_perft_XXXXXX";
    if (!mkdtemp(dir)) return run;
    const std::string command =
        std::string("cd ") + dir + " && '" + CORVINET_TOOLS_PATH + "' " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::string output;
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::system((std::string("rm -rf ") + dir).c_str());
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
}

TEST(ToolPerft, StartPositionDividedByRootMove) {
    const PerftRun run = run_tool("perft 3");
    ASSERT_EQ(run.exit_code, 0);
    const std::vector<std::string> expected = {
        "a2a3 380", "b2b3 420", "c2c3 420", "d2d3 539", "e2e3 599", "f2f3 380", "g2g3 420",
        "h2h3 380", "a2a4 420", "b2b4 421", "c2c4 441", "d2d4 560", "e2e4 600", "f2f4 401",
        "g2g4 421", "h2h4 420", "b1a3 400", "b1c3 440", "g1f3 440", "g1h3 400", "total 8902"};
    EXPECT_EQ(run.lines, expected);
}

TEST(ToolPerft, FenAsOneArgumentOrManyWordsAndEveryPromotion) {
    for (const char* args : {"perft 1 '8/4P3/8/8/8/8/8/k3K3 w - - 0 1'", "perft 1 8/4P3/8/8/8/8/8/k3K3 w - -"}) {
        const PerftRun run = run_tool(args);
        ASSERT_EQ(run.exit_code, 0) << args;
        const std::vector<std::string> expected = {"e7e8q 1", "e7e8r 1", "e7e8b 1", "e7e8n 1",
                                                   "e1d1 1",  "e1f1 1",  "e1d2 1",  "e1e2 1",
                                                   "e1f2 1",  "total 9"};
        EXPECT_EQ(run.lines, expected) << args;
    }
    const PerftRun kiwipete =
        run_tool("perft 2 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -'");
    ASSERT_EQ(kiwipete.exit_code, 0);
    ASSERT_EQ(kiwipete.lines.size(), 49u);
    EXPECT_EQ(kiwipete.lines.back(), "total 2039");
}

TEST(ToolPerft, DepthZeroAndBadArguments) {
    EXPECT_EQ(run_tool("perft 0").lines, std::vector<std::string>{"total 1"});
    for (const char* args : {"perft", "perft x", "perft -1", "perft 3x", "perft 99"}) {
        const PerftRun run = run_tool(args);
        EXPECT_EQ(run.exit_code, 2) << args;
        EXPECT_TRUE(run.lines.empty()) << args;
    }
}

}  // namespace
