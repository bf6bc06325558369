// Runs the built tools program the way a user does, for the tests of its commands.
#pragma once

#include <string>
#include <vector>

struct ToolRun {
    std::string output;              // standard output as printed
    std::vector<std::string> lines;  // the same, split at line ends
    int exit_code;                   // -1 when the program could not be run or ended by a signal
};

// Runs corvinet-tools with the given argument text (already shell-quoted) in a fresh temporary
// directory, removed afterwards; standard error is dropped.
ToolRun run_tools(const std::string& arguments);
