// The manual page (doc/corvinet.6, installed by the Debian package) stays true to the engine: it
// describes every option the "uci" reply lists, under the option's own name, and its example of
// the bench's closing line has the recorded total.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "source_tree_support.h"
#include "tool_run_support.h"

namespace {

// The names of the "option name <name> type ..." lines of the engine's "uci" reply.
std::vector<std::string> option_names() {
    const ToolRun run = run_program(CORVINET_ENGINE_PATH, "uci quit");
    std::vector<std::string> names;
    const std::string start = "option name ";
    for (const std::string& line : run.lines) {
        if (line.rfind(start, 0) != 0) continue;
        const size_t type = line.find(" type ");
        if (type != std::string::npos) names.push_back(line.substr(start.size(), type - start.size()));
    }
    return names;
}

// The text of the bold lines of the page (".B ...", ".BR ..."), quotes taken away and spaces
// run together.
std::vector<std::string> bold_line_texts(const std::string& page) {
    std::vector<std::string> texts;
    std::istringstream in(page);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(".B ", 0) != 0 && line.rfind(".BR ", 0) != 0) continue;
        std::string text = line.substr(line.find(' ') + 1);
        std::string plain;
        for (char c : text)
            if (c != '"' && !(c == ' ' && !plain.empty() && plain.back() == ' ')) plain += c;
        texts.push_back(plain);
    }
    return texts;
}

TEST(ManualPage, DescribesEveryOptionOfTheUciReply) {
    std::ifstream in(std::string(CORVINET_SOURCE_DIR) + "/doc/corvinet.6");
    ASSERT_TRUE(in) << "doc/corvinet.6";
    std::ostringstream page;
    page << in.rdbuf();
    const std::vector<std::string> texts = bold_line_texts(page.str());
    const std::vector<std::string> names = option_names();
    ASSERT_GT(names.size(), 10u);
    for (const std::string& name : names) {
        bool described = false;
        for (const std::string& text : texts)
            described = described || text == name || text.rfind(name + " (", 0) == 0;
        EXPECT_TRUE(described) << "option " << name << " has no entry in doc/corvinet.6";
    }
}

// The page shows the closing line of "corvinet bench" (default depth) as an example; its node
// count is the recorded total of that bench (BENCH_TOTALS).
TEST(ManualPage, BenchExampleHasTheRecordedTotal) {
    const std::string page = source_file_text("doc/corvinet.6");
    ASSERT_FALSE(page.empty()) << "doc/corvinet.6";
    const std::regex example(R"(\.BR "(\d+) nodes \d+ nps")");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(page, m, example)) << "doc/corvinet.6 shows no closing line of the bench";
    EXPECT_EQ(std::strtoull(m[1].str().c_str(), nullptr, 10), recorded_bench_total("bench"));
}

}  // namespace
