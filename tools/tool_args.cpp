/*
 * Walks the argument list with one shared position, which a matched flag or a read value moves on.
 * Numeric values come through text() and fall back to their lower bound on failure. A failure
 * prints one message and stays set, which ends the caller's more() loop; messages about values
 * name the last flag matched.
 */
#include "tools/tool_args.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool ArgReader::flag(const char* name) {
    if (std::strcmp(argv_[at_], name) != 0) return false;
    flag_ = name;
    at_++;
    return true;
}

std::string ArgReader::text() {
    if (at_ >= argc_) {
        std::fprintf(stderr, "%s: %s needs a value\n", tool_, flag_.c_str());
        failed_ = true;
        return "";
    }
    return argv_[at_++];
}

uint64_t ArgReader::count(uint64_t low, uint64_t high) {
    const std::string value = text();
    if (failed_) return low;
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = std::strtoull(value.c_str(), &end, 10);
    // strtoull turns "-1" into 18446744073709551615 without an error, so a leading minus is
    // refused here.
    if (value.empty() || value[0] == '-' || *end != '\0' || errno == ERANGE || n < low || n > high) {
        std::fprintf(stderr, "%s: %s must be a whole number %" PRIu64 "..%" PRIu64 ", not '%s'\n", tool_,
                     flag_.c_str(), low, high, value.c_str());
        failed_ = true;
        return low;
    }
    return n;
}

double ArgReader::number(double low, double high) {
    const std::string value = text();
    if (failed_) return low;
    char* end = nullptr;
    errno = 0;
    const double n = std::strtod(value.c_str(), &end);
    // strtod accepts "nan", which compares false with both bounds, so the range test is a negated
    // "inside".
    if (value.empty() || *end != '\0' || errno == ERANGE || !(n >= low && n <= high)) {
        std::fprintf(stderr, "%s: %s must be a number %g..%g, not '%s'\n", tool_, flag_.c_str(), low, high,
                     value.c_str());
        failed_ = true;
        return low;
    }
    return n;
}

void ArgReader::unknown() {
    std::fprintf(stderr, "%s: unknown argument '%s'\n", tool_, argv_[at_]);
    failed_ = true;
}
