// Reading the facts kept once in files of the source tree.
#include "source_tree_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

std::string source_file_text(const std::string& path) {
    std::ifstream in(std::string(CORVINET_SOURCE_DIR) + "/" + path, std::ios::binary);
    if (!in) return std::string();
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string engine_version() {
    const std::string text = source_file_text("VERSION");
    return text.substr(0, text.find('\n'));
}

std::vector<BenchTotal> recorded_bench_totals() {
    std::vector<BenchTotal> totals;
    std::istringstream lines(source_file_text("BENCH_TOTALS"));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        // The last word is the total; the words before it, joined by single spaces, the arguments.
        std::istringstream words(line);
        std::vector<std::string> all;
        for (std::string word; words >> word;) all.push_back(word);
        if (all.size() < 2) continue;
        BenchTotal total{"", std::strtoull(all.back().c_str(), nullptr, 10)};
        for (size_t i = 0; i + 1 < all.size(); i++) total.arguments += (i ? " " : "") + all[i];
        totals.push_back(total);
    }
    return totals;
}

unsigned long long recorded_bench_total(const std::string& arguments) {
    for (const BenchTotal& total : recorded_bench_totals())
        if (total.arguments == arguments) return total.nodes;
    return 0;
}
