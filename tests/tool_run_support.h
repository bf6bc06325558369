// Runs a built program (the tools, or the engine with command-line arguments) the way a user
// does, for the tests of its commands.
#pragma once

#include <string>
#include <vector>

// A fresh temporary folder (path empty when none could be made), removed with everything in
// it when the object goes.
struct ScratchFolder {
    std::string path;
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};

struct ToolRun {
    std::string output;              // standard output as printed
    std::vector<std::string> lines;  // the same, split at line ends
    std::string errors;              // standard error as printed
    int exit_code;                   // -1 when the program could not be run or ended by a signal
};

// Runs program with the given argument text (already shell-quoted) in a fresh temporary
// directory, removed afterwards.
ToolRun run_program(const std::string& program, const std::string& arguments);

// Runs corvinet-tools with the given argument text (already shell-quoted) in a fresh temporary
// directory, removed afterwards.
ToolRun run_tools(const std::string& arguments);
