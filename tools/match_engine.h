// An engine played by the match runner: a child process (the command run by /bin/sh in a process
// group of its own) spoken to through pipes, a line at a time, every wait bounded by a deadline
// and cut short by a stop request.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>

// What waiting for a line gave.
enum class LineStatus {
    LINE,      // a whole line was read
    TIMEOUT,   // the deadline passed first
    END,       // the engine closed its output (it exited or crashed)
    STOPPED,   // the stop flag was raised
};

class MatchEngine {
public:
    MatchEngine() = default;
    ~MatchEngine();
    MatchEngine(const MatchEngine&) = delete;
    MatchEngine& operator=(const MatchEngine&) = delete;

    // Starts `/bin/sh -c command`; false (with nothing left running) when no process could be made.
    // Safe to call from any thread: the pipes are closed in every other child.
    bool start(const std::string& command);
    // Sends one line (the line end added); false when the engine no longer reads.
    bool send(const std::string& line);
    // Reads the next line (without its line end) until deadline_ms of now_ms() (util/clock.h),
    // looking at stop every STOP_POLL_MS.
    LineStatus read_line(int64_t deadline_ms, const std::atomic<bool>& stop, std::string* line);
    // Reads lines until one starts with prefix (kept in *line when given): LINE when found.
    LineStatus read_until(const std::string& prefix, int64_t deadline_ms, const std::atomic<bool>& stop,
                          std::string* line = nullptr);
    // Sends "quit", gives the engine QUIT_GRACE_MS to exit, then kills its process group and
    // reaps it. Nothing is left running afterwards; safe to call twice.
    void finish();
    // Kills the process group at once and reaps it.
    void kill_now();

private:
    void close_pipes();
    void reap(int64_t grace_ms);

    pid_t pid_ = -1;
    int to_engine_ = -1;
    int from_engine_ = -1;
    std::string pending_;  // output read but not yet returned as a line
};
