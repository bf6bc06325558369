// Reading a tool's arguments ("--flag value" and positional ones), with messages that name the
// argument at fault.
#pragma once

#include <cstdint>
#include <string>

// A positional argument that must be a whole number in [low, high]: true with *value set; false
// for anything else, with "<tool>: <what> must be <low>..<high>, not '<text>'" on standard error.
bool positional_count(const char* tool, const char* what, const char* text, int64_t low, int64_t high,
                      int64_t* value);
// For a command with help of its own: when any argument is "--help" or "-h", prints help on
// standard output and returns true (the command then ends, with exit code 0).
bool print_help_if_asked(int argc, char** argv, const std::string& help);
// Reports an argument the tool does not take: "<tool>: unexpected argument '<text>'".
void unexpected_argument(const char* tool, const char* text);

class ArgReader {
public:
    // tool names the command in messages; argv[0..argc) are the arguments after it.
    ArgReader(const char* tool, int argc, char** argv) : tool_(tool), argc_(argc), argv_(argv) {}

    // True while arguments remain and none has failed.
    bool more() const { return !failed_ && at_ < argc_; }
    // True (and the argument taken) when the next argument is name.
    bool flag(const char* name);
    // The value after the flag just taken, as text; a missing value fails.
    std::string text();
    // The value after the flag just taken, a whole number in [low, high]; anything else fails.
    uint64_t count(uint64_t low, uint64_t high);
    // The value after the flag just taken, a decimal number in [low, high]; anything else fails.
    double number(double low, double high);
    // The next argument is not one the tool knows: fails with its name.
    void unknown();
    // The next argument, not taken.
    const char* peek() const { return argv_[at_]; }
    // The next argument, taken as a positional word.
    std::string word() { return argv_[at_++]; }
    bool failed() const { return failed_; }

private:
    const char* tool_;
    int argc_;
    char** argv_;
    int at_ = 0;
    std::string flag_;  // the flag whose value is read next
    bool failed_ = false;
};
