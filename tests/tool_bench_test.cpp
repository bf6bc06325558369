// The "bench" tool command, run as the built program in a scratch directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "net_shape_support.h"
#include "nnue/embedded_net.h"
#include "nnue/net_file.h"
#include "tool_run_support.h"

namespace {

ToolRun run_bench(const std::string& arguments) { return run_tools("bench " + arguments); }

// The node count of a position line, or of the closing line.
unsigned long long nodes_of(const std::string& line) {
    size_t at = line.find(" nodes ");
    if (line.rfind("bench ", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10);
    return at == std::string::npos ? 0 : std::strtoull(line.c_str() + at + 7, nullptr, 10);
}

TEST(ToolBench, OneLinePerPositionAndATotalThatNeverChanges) {
    const ToolRun first = run_bench("3");
    ASSERT_EQ(first.exit_code, 0);
    ASSERT_GE(first.lines.size(), 41u);  // at least 40 positions and the closing line
    unsigned long long sum = 0;
    int mates = 0, promotions = 0;
    for (size_t i = 0; i + 1 < first.lines.size(); i++) {
        const std::string& l = first.lines[i];
        EXPECT_NE(l.find(" bestmove "), std::string::npos) << l;
        EXPECT_EQ(l.find("bestmove 0000"), std::string::npos) << l;
        EXPECT_NE(l.find(" fen "), std::string::npos) << l;
        sum += nodes_of(l);
        mates += l.find(" score  3249") != std::string::npos;
        promotions += l.find("q score ") != std::string::npos;
    }
    const std::string& last = first.lines.back();
    ASSERT_EQ(last.rfind("bench ", 0), 0u) << last;
    EXPECT_NE(last.find(" nodes "), std::string::npos);
    EXPECT_EQ(last.substr(last.size() - 4), " nps");
    EXPECT_EQ(nodes_of(last), sum);
    EXPECT_GE(mates, 3);
    EXPECT_GE(promotions, 2);

    const ToolRun second = run_bench("3");
    ASSERT_EQ(second.exit_code, 0);
    ASSERT_FALSE(second.lines.empty());
    EXPECT_EQ(nodes_of(second.lines.back()), nodes_of(last));
}

TEST(ToolBench, RefusesABadDepth) {
    for (const char* depth : {"0", "-2", "500", "x"}) EXPECT_EQ(run_bench(depth).exit_code, 2) << depth;
}

// With several lines every position is searched further (the later lines); one line is the
// bench without the argument; a number of lines out of 1..256 is refused.
TEST(ToolBench, SeveralLinesSearchMoreAndOneLineIsTheUsualBench) {
    const ToolRun usual = run_bench("3");
    const ToolRun one = run_bench("3 1");
    const ToolRun three = run_bench("3 3");
    ASSERT_EQ(one.exit_code, 0);
    ASSERT_EQ(three.exit_code, 0);
    ASSERT_FALSE(usual.lines.empty());
    EXPECT_EQ(one.lines.size(), usual.lines.size());
    EXPECT_EQ(nodes_of(one.lines.back()), nodes_of(usual.lines.back()));
    ASSERT_EQ(three.lines.size(), usual.lines.size());
    EXPECT_GT(nodes_of(three.lines.back()), nodes_of(usual.lines.back()));
    for (const char* lines : {"0", "257", "x"}) EXPECT_EQ(run_bench(std::string("3 ") + lines).exit_code, 2) << lines;
}

// A third number runs the bench on that many threads: every position is still searched (to a
// legal best move) and the total counts the nodes of every thread; a count out of 1..256 or a
// fourth argument is refused.
TEST(ToolBench, ThreadsArgumentSearchesOnSeveralThreads) {
    const ToolRun usual = run_bench("3");
    const ToolRun one = run_bench("3 1 1");
    const ToolRun two = run_bench("3 1 2");
    ASSERT_EQ(one.exit_code, 0);
    ASSERT_EQ(two.exit_code, 0);
    ASSERT_FALSE(usual.lines.empty());
    EXPECT_EQ(nodes_of(one.lines.back()), nodes_of(usual.lines.back()));
    ASSERT_EQ(two.lines.size(), usual.lines.size());
    EXPECT_GE(nodes_of(two.lines.back()), nodes_of(usual.lines.back()) / 2);
    for (size_t i = 0; i + 1 < two.lines.size(); i++)
        EXPECT_EQ(two.lines[i].find("bestmove 0000"), std::string::npos) << two.lines[i];
    for (const char* threads : {"0", "257", "x", "2 2"})
        EXPECT_EQ(run_bench(std::string("3 1 ") + threads).exit_code, 2) << threads;
}

// --net FILE searches with the net of the file: a copy of the built-in net counts the nodes
// --nnue counts, a net of another shape other nodes, and a refused file ends the command.
TEST(ToolBench, ANetFileIsSearchedWith) {
    ScratchFolder folder;
    const std::string copy = folder.path + "/copy.nnue", king4 = folder.path + "/king4.nnue";
    std::ofstream(copy, std::ios::binary)
        << std::string(reinterpret_cast<const char*>(NNUE_EMBEDDED_NET), NNUE_EMBEDDED_NET_SIZE);
    std::ofstream(king4, std::ios::binary) << nnue_write(*random_net({384, NnueFeatureSet::MIRRORED_KING4}, 5));
    const ToolRun built_in = run_bench("3 --nnue"), from_copy = run_bench("3 --net " + copy);
    const ToolRun other = run_bench("--net " + king4 + " 3");
    for (const ToolRun* run : {&built_in, &from_copy, &other}) {
        ASSERT_EQ(run->exit_code, 0) << run->errors;
        ASSERT_FALSE(run->lines.empty());
    }
    EXPECT_EQ(nodes_of(from_copy.lines.back()), nodes_of(built_in.lines.back()));
    EXPECT_NE(nodes_of(other.lines.back()), nodes_of(built_in.lines.back()));
    const ToolRun refused = run_bench("3 --net " + folder.path + "/none.nnue");
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.errors.substr(0, refused.errors.find('\n')),
              "bench: the net " + folder.path + "/none.nnue was refused (no such file)");
}

}  // namespace
