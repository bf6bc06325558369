/*
 * Parses the tools' arguments and reports bad ones on standard error under the tool's name. In
 * ArgReader, flag() matches a name and steps past it, then text(), count() or number() takes the
 * value that follows and names the remembered flag if it is bad. A failure sets failed_ and
 * returns a filler ("" or low), so a result means nothing once failed_ is set.
 */
#include "tools/tool_args.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

bool print_help_if_asked(int argc, char** argv, const std::string& help) {
    for (int i = 0; i < argc; i++) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(help.c_str(), stdout);
            return true;
        }
    }
    return false;
}

bool positional_count(const char* tool, const char* what, const char* text, int64_t low, int64_t high,
                      int64_t* value) {
    char* end = nullptr;
    // Overflow shows only in errno, which strtoll does not clear on success; an old ERANGE would
    // reject a good number.
    errno = 0;
    const long long n = std::strtoll(text, &end, 10);
    // end == text catches input with no digits, and *end catches a tail, as in "12x".
    if (end == text || *end != '\0' || errno == ERANGE || n < low || n > high) {
        std::fprintf(stderr, "%s: %s must be %" PRId64 "..%" PRId64 ", not '%s'\n", tool, what, low, high, text);
        return false;
    }
    *value = n;
    return true;
}

void unexpected_argument(const char* tool, const char* text) {
    std::fprintf(stderr, "%s: unexpected argument '%s'\n", tool, text);
}

// Needs an argument left at at_. Without a match nothing moves, so the caller can try one name
// after another.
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
    // failed_ stays set, so after any earlier failure this returns low without a second message.
    if (failed_) return low;
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = std::strtoull(value.c_str(), &end, 10);
    // strtoull accepts a minus sign and wraps, turning "-1" into the largest value, so the sign is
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
    // Written as a negated "inside the range" because strtod reads "nan", for which n < low and n
    // > high would both be false.
    if (value.empty() || *end != '\0' || errno == ERANGE || !(n >= low && n <= high)) {
        std::fprintf(stderr, "%s: %s must be a number %g..%g, not '%s'\n", tool_, flag_.c_str(), low, high,
                     value.c_str());
        failed_ = true;
        return low;
    }
    return n;
}

// Does not step past the argument, so a caller that loops has to stop on the failure.
void ArgReader::unknown() {
    std::fprintf(stderr, "%s: unknown argument '%s'\n", tool_, argv_[at_]);
    failed_ = true;
}
