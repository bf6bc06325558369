// An engine played by the match runner: a program this one starts (util/platform.h: the command
// run by /bin/sh in a process group of its own, on Windows the command line of a new process)
// spoken to through pipes, a line at a time, every wait bounded by a deadline and cut short by a
// stop request.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "util/platform.h"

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

    // Starts the command (PlatformChild::start); false (with nothing left running) when no
    // program could be started. Safe to call from any thread.
    bool start(const std::string& command);
    // Sends one line (the line end added); false when the engine no longer reads.
    bool send(const std::string& line);
    // Reads the next line (without its line end) until deadline_ms of now_ms() (util/clock.h),
    // looking at stop every STOP_POLL_MS.
    LineStatus read_line(int64_t deadline_ms, const std::atomic<bool>& stop, std::string* line);
    // Reads lines until one starts with prefix (kept in *line when given): LINE when found.
    LineStatus read_until(const std::string& prefix, int64_t deadline_ms, const std::atomic<bool>& stop,
                          std::string* line = nullptr);
    // Sends "quit", gives the engine QUIT_GRACE_MS to exit, then kills what is left of it.
    // Nothing is left running afterwards; safe to call twice.
    void finish();
    // Kills the engine at once.
    void kill_now();

private:
    PlatformChild child_;
    bool output_ended_ = false;  // the engine's output has closed
    std::string pending_;        // output read but not yet returned as a line
};
