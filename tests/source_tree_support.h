// Facts kept once in files of the source tree, read by the tests that check the programs and the
// documents against them.
#pragma once

#include <string>
#include <vector>

// The whole text of a file of the source tree, by its path from the top ("doc/corvinet.6"); empty
// when it cannot be read.
std::string source_file_text(const std::string& path);

// The engine's version, the first line of the file VERSION ("1.2"); empty when it cannot be read.
std::string engine_version();

// One line of BENCH_TOTALS: the arguments of corvinet-tools ("bench 8 --nnue", words joined by
// single spaces) and the node total they give.
struct BenchTotal {
    std::string arguments;
    unsigned long long nodes;
};

// Every line of BENCH_TOTALS, in the file's order (comments and blank lines left out); empty when
// the file cannot be read.
std::vector<BenchTotal> recorded_bench_totals();
// The recorded total of one bench by its arguments ("bench 8"); 0 when the file has none.
unsigned long long recorded_bench_total(const std::string& arguments);
