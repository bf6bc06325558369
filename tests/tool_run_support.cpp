#include "tool_run_support.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

ToolRun run_program(const std::string& program, const std::string& arguments) {
    ToolRun run{"", {}, "", -1};
    char dir[] = "/tmp/corvinet_tool_XXXXXX";
    if (!mkdtemp(dir)) return run;
    // Standard error is kept in a file of the scratch directory.
    const std::string errors_path = std::string(dir) + "/.stderr";
    const std::string command = std::string("cd ") + dir + " && '" + program + "' " + arguments + " 2>'" +
                                errors_path + "'";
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
    std::system((std::string("rm -rf ") + dir).c_str());
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
}

ToolRun run_tools(const std::string& arguments) { return run_program(CORVINET_TOOLS_PATH, arguments); }
