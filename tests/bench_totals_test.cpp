// The bench totals recorded in BENCH_TOTALS: each recorded bench gives its total, run as the built
// programs, and the README and the guides under doc/ quote the file's totals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "source_tree_support.h"
#include "tool_run_support.h"

namespace {

// The closing lines of the tools' bench and of the engine's.
const std::regex TOOLS_BENCH_TOTAL(R"(^bench (\d+) nodes \d+ nps$)");
const std::regex ENGINE_BENCH_TOTAL(R"(^(\d+) nodes \d+ nps$)");

// The node total of a run's closing line of the given form; 0 when the line is not one.
unsigned long long closing_total(const ToolRun& run, const std::regex& form) {
    std::smatch m;
    if (run.lines.empty() || !std::regex_match(run.lines.back(), m, form)) return 0;
    return std::strtoull(m[1].str().c_str(), nullptr, 10);
}

// The file names each bench the documents and the release checks rely on: both depths, with and
// without the net.
TEST(BenchTotals, TheFileRecordsTheFourBenches) {
    std::set<std::string> names;
    for (const BenchTotal& total : recorded_bench_totals()) {
        EXPECT_GT(total.nodes, 0u) << total.arguments;
        EXPECT_TRUE(names.insert(total.arguments).second) << total.arguments << " recorded twice";
    }
    EXPECT_EQ(names, (std::set<std::string>{"bench", "bench 8", "bench --nnue", "bench 8 --nnue"}));
}

TEST(BenchTotals, EachRecordedBenchGivesItsTotal) {
    for (const BenchTotal& total : recorded_bench_totals()) {
        const ToolRun run = run_tools(total.arguments);
        ASSERT_EQ(run.exit_code, 0) << total.arguments << ": " << run.errors;
        EXPECT_EQ(closing_total(run, TOOLS_BENCH_TOTAL), total.nodes)
            << "corvinet-tools " << total.arguments << ": " << (run.lines.empty() ? "" : run.lines.back());
    }
}

// The engine's own bench, as OpenBench and the Debian package's check run it.
TEST(BenchTotals, TheEnginesBenchGivesTheRecordedTotal) {
    const ToolRun run = run_program(CORVINET_ENGINE_PATH, "bench");
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(closing_total(run, ENGINE_BENCH_TOTAL), recorded_bench_total("bench"))
        << (run.lines.empty() ? "" : run.lines.back());
}

// A total a document quotes: "`corvinet-tools bench 8` <total> nodes" (or the engine's
// "`corvinet bench`").
struct QuotedTotal {
    std::string arguments;
    unsigned long long nodes;
};

std::vector<QuotedTotal> quoted_totals(const std::string& text) {
    const std::regex quote(R"(`corvinet(?:-tools)? (bench[^`]*)`,?\s+(\d+)\s+nodes)");
    std::vector<QuotedTotal> quoted;
    for (std::sregex_iterator m(text.begin(), text.end(), quote), end; m != end; ++m)
        quoted.push_back({(*m)[1], std::strtoull((*m)[2].str().c_str(), nullptr, 10)});
    return quoted;
}

// Every total the document quotes is the recorded one; the arguments it quotes are returned.
std::set<std::string> check_quoted_totals(const std::string& document) {
    const std::string text = source_file_text(document);
    EXPECT_FALSE(text.empty()) << document;
    std::set<std::string> quoted;
    for (const QuotedTotal& total : quoted_totals(text)) {
        const unsigned long long recorded = recorded_bench_total(total.arguments);
        EXPECT_NE(recorded, 0u) << document << " quotes '" << total.arguments << "', which BENCH_TOTALS does not record";
        EXPECT_EQ(total.nodes, recorded) << document << "'s total of " << total.arguments;
        quoted.insert(total.arguments);
    }
    return quoted;
}

// Every total the README quotes ("`corvinet-tools bench 8` <total> nodes") is the recorded one, and
// it quotes each of them.
TEST(BenchTotals, TheReadmeQuotesTheRecordedTotals) {
    const std::set<std::string> quoted = check_quoted_totals("README.md");
    for (const BenchTotal& total : recorded_bench_totals())
        EXPECT_EQ(quoted.count(total.arguments), 1u) << "the README does not quote corvinet-tools " << total.arguments;
}

// The guides under doc/ quote only the recorded totals, and the testing guide, which states the
// bench rule, quotes each of them.
TEST(BenchTotals, TheGuidesQuoteTheRecordedTotals) {
    const std::filesystem::path guides = std::filesystem::path(CORVINET_SOURCE_DIR) / "doc";
    int documents = 0;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(guides)) {
        if (entry.path().extension() != ".md") continue;
        documents++;
        const std::set<std::string> quoted = check_quoted_totals("doc/" + entry.path().filename().string());
        if (entry.path().filename() != "testing.md") continue;
        for (const BenchTotal& total : recorded_bench_totals())
            EXPECT_EQ(quoted.count(total.arguments), 1u) << "doc/testing.md does not quote corvinet-tools " << total.arguments;
    }
    EXPECT_GT(documents, 0);
}

}  // namespace
