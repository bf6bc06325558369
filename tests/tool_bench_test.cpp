// The "bench" tool command, run as the built program in a scratch directory.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct BenchRun {
    std::vector<std::string> lines;
    int exit_code;
};

BenchRun run_bench(const std::string& arguments) {
    BenchRun run{{}, -1};
    char dir[] = "/tmp/corvinet_bench_XXXXXX";
    if (!mkdtemp(dir)) return run;
    const std::string command =
        std::string("cd ") + dir + " && '" + CORVINET_TOOLS_PATH + "' bench " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::string output;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::system((std::string("rm -rf ") + dir).c_str());
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
}

// The node count of a position line, or of the closing line.
unsigned long long nodes_of(const std::string& line) {
    size_t at = line.find(" nodes ");
    if (line.rfind("bench ", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10);
    return at == std::string::npos ? 0 : std::strtoull(line.c_str() + at + 7, nullptr, 10);
}

TEST(ToolBench, OneLinePerPositionAndATotalThatNeverChanges) {
    const BenchRun first = run_bench("3");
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

    const BenchRun second = run_bench("3");
    ASSERT_EQ(second.exit_code, 0);
    ASSERT_FALSE(second.lines.empty());
    EXPECT_EQ(nodes_of(second.lines.back()), nodes_of(last));
}

TEST(ToolBench, RefusesABadDepth) {
    for (const char* depth : {"0", "-2", "500", "x"}) EXPECT_EQ(run_bench(depth).exit_code, 2) << depth;
}

}  // namespace
