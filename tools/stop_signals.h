// Ctrl-C (SIGINT) and SIGTERM in the long-running tools (datagen, train, match), handled alike:
// the signal asks the run to stop; the tool finishes or keeps what is safe (whole games written,
// the trainer's state saved), prints the summary of what was done and how to go on, and exits
// with EXIT_STOPPED.
#pragma once

#include <atomic>
#include <string>

// The exit code of a run stopped by Ctrl-C or SIGTERM, as a shell gives for a program Ctrl-C ends.
constexpr int EXIT_STOPPED = 130;

// Installs the handlers for the life of the object (and ignores SIGPIPE where there is one: a
// closed pipe fails its write instead); the default actions come back when it goes. One at a time.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Raised by the first signal; the run looks at it between its steps.
    const std::atomic<bool>& flag() const;
    bool requested() const { return flag().load(); }
    // Raises the flag as a signal would (a run that ends its work early for another reason).
    void request();
    // The signal that stopped the run, for messages: "Ctrl-C", "SIGTERM"; "a stop request" before any.
    std::string name() const;
};

// The line a stopped tool prints last on standard error: "<tool>: stopped by <signal>: <what>".
void report_stopped(const char* tool, const StopSignals& signals, const std::string& what);
