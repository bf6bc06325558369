/*
 * Runs a program through the shell inside a scratch folder of its own and gathers what it printed,
 * its error text and its exit code. Standard output comes through a pipe that is read to its end
 * before the exit status is taken, while the error text is read back from a file in the folder.
 * That reading has to happen before run_program returns, because the folder is deleted with the
 * local object that owns it.
 */
#include "tool_run_support.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

ScratchFolder::ScratchFolder() {
    char pattern[] = "/tmp/corvinet_tool_XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array.
    if (mkdtemp(pattern)) path = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

ToolRun run_program(const std::string& program, const std::string& arguments) {
    ToolRun run{"", {}, "", -1};
    const ScratchFolder dir;
    if (dir.path.empty()) return run;
    // Standard error is kept in a file of the scratch folder.
    const std::string errors_path = dir.path + "/.stderr";
    // The program's path should be absolute, as the shell looks it up after the cd. The arguments
    // go in unquoted so that the shell splits them.
    const std::string command =
        "cd '" + dir.path + "' && '" + program + "' " + arguments + " 2>'" + errors_path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe) {
        char buffer[512];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
        const int status = pclose(pipe);
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::ifstream errors(errors_path);
    std::ostringstream error_text;
    error_text << errors.rdbuf();
    run.errors = error_text.str();
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
}

ToolRun run_tools(const std::string& arguments) { return run_program(CORVINET_TOOLS_PATH, arguments); }
