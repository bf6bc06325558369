/*
 * Turns SIGINT and SIGTERM into a flag that a run polls. The flag and the signal's number are
 * globals, since a handler gets nothing but the number; this is why two StopSignals objects would
 * disturb each other.
 */
#include "tools/stop_signals.h"

#include <csignal>
#include <cstdio>

namespace {

// What a signal handler may touch: a lock-free flag and the number of the signal.
std::atomic<bool> stop_flag{false};
std::atomic<int> stop_signal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the stop flag is set from a signal handler");

void on_signal(int number) {
    // Stored before the flag, so whoever sees the flag raised by a signal also finds its number
    // for name().
    stop_signal.store(number);
    stop_flag.store(true);
}

}  // namespace

StopSignals::StopSignals() {
    // Cleared before the handlers go in; the other way round, a signal arriving in between would
    // be wiped out.
    stop_flag.store(false);
    stop_signal.store(0);
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

StopSignals::~StopSignals() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

const std::atomic<bool>& StopSignals::flag() const { return stop_flag; }

// Leaves the number alone, so name() says "a stop request" unless a signal came too.
void StopSignals::request() { stop_flag.store(true); }

std::string StopSignals::name() const {
    switch (stop_signal.load()) {
    case SIGINT: return "Ctrl-C";
    case SIGTERM: return "SIGTERM";
    default: return "a stop request";
    }
}

void report_stopped(const char* tool, const StopSignals& signals, const std::string& what) {
    std::fprintf(stderr, "%s: stopped by %s: %s\n", tool, signals.name().c_str(), what.c_str());
}
