// Runs a built program (the engine) as a child process through pipes, the way a GUI does:
// in a fresh temporary working directory, with lines sent to its standard input and lines
// read from its standard output with a timeout.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct EngineProcess {
    pid_t pid;            // -1 once the child has been waited for
    int to_engine;        // write end of the child's standard input, -1 once closed
    int from_engine;      // read end of the child's standard output
    std::string workdir;  // working directory
    int owns_workdir;     // 1 when workdir is the engine's own temporary one, removed by engine_stop
    std::string pending;  // output read but not yet returned as a line
    int exit_code;        // valid once pid is -1: the exit code, or -1 when killed by a signal
};

// Starts program in a new temporary directory, or in workdir when given (several engines may
// share one; it is then left in place). Returns 1 on success.
int engine_start(EngineProcess* ep, const char* program, const char* workdir = nullptr);

// Sends one line; the line end is added. Returns 0 when the engine no longer reads.
int engine_send(EngineProcess* ep, const std::string& line);

// Reads the next output line without its line end. Returns 0 on timeout or end of output.
int engine_read_line(EngineProcess* ep, std::string* line, int timeout_ms);

// Reads lines until one equals expected (or, with prefix_only, starts with it). Every line
// read, the expected one included, is appended to seen when given. Returns 1 when found,
// 0 on timeout or end of output. The timeout covers the whole wait.
int engine_read_until(EngineProcess* ep, const std::string& expected, int timeout_ms,
                      std::vector<std::string>* seen = nullptr, int prefix_only = 0);

// Closes the engine's standard input (end of input).
void engine_close_input(EngineProcess* ep);

// Waits for the engine to exit; returns its exit code, -1 after a signal, or -2 on timeout.
int engine_wait(EngineProcess* ep, int timeout_ms);

// Text of a file in the engine's working directory ("" when missing).
std::string engine_read_file(const EngineProcess* ep, const char* name);

// Kills the engine if it still runs, closes the pipes and removes its own temporary directory.
void engine_stop(EngineProcess* ep);
