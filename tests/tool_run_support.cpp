#include "tool_run_support.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

ToolRun run_tools(const std::string& arguments) {
    ToolRun run{"", {}, -1};
    char dir[] = "/tmp/corvinet_tool_XXXXXX";
    if (!mkdtemp(dir)) return run;
    const std::string command =
        std::string("cd ") + dir + " && '" + CORVINET_TOOLS_PATH + "' " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe) {
        char buffer[512];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
        const int status = pclose(pipe);
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::system((std::string("rm -rf ") + dir).c_str());
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
}
