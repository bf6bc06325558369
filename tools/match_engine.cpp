/*
 * Talks to a child process a line at a time. Raw output gathers in pending_, from which
 * read_line() cuts one line per call; read_until() drops lines until one has the wanted prefix.
 * start() clears what an earlier child left behind, and the destructor kills whatever still runs.
 */
#include "tools/match_engine.h"

#include <algorithm>

#include "util/clock.h"

namespace {

constexpr int64_t STOP_POLL_MS = 50;     // longest wait before the stop flag is looked at again
constexpr int64_t QUIT_GRACE_MS = 1000;  // time an engine has to exit after "quit"
constexpr int READ_CHUNK = 4096;
constexpr size_t MAX_LINE = 1 << 20;     // a longer line is cut there (an engine gone wild)

}  // namespace

MatchEngine::~MatchEngine() { kill_now(); }

bool MatchEngine::start(const std::string& command) {
    pending_.clear();
    output_ended_ = false;
    return child_.start(command);
}

bool MatchEngine::send(const std::string& line) {
    const std::string text = line + "\n";
    return child_.write(text.data(), text.size());
}

LineStatus MatchEngine::read_line(int64_t deadline_ms, const std::atomic<bool>& stop, std::string* line) {
    for (;;) {
        // Buffered lines are served before the end, stop and deadline checks, so a line already
        // read is returned even after the engine has closed its output.
        const size_t end = pending_.find('\n');
        if (end != std::string::npos || pending_.size() >= MAX_LINE) {
            const size_t cut = end == std::string::npos ? pending_.size() : end;
            line->assign(pending_, 0, cut);
            if (!line->empty() && line->back() == '\r') line->pop_back();
            // From "ok\r\nab" the caller gets "ok", and "ab" stays for the next call. An overlong
            // line has no line end to drop, and its remainder comes back as the next line.
            pending_.erase(0, std::min(pending_.size(), cut + 1));
            return LineStatus::LINE;
        }
        if (output_ended_) return LineStatus::END;  // a last line without its line end is lost with the engine
        if (stop.load()) return LineStatus::STOPPED;
        const int64_t left = deadline_ms - now_ms();
        if (left <= 0) return LineStatus::TIMEOUT;
        char buffer[READ_CHUNK];
        // Waits in short slices so that a raised stop flag is noticed: with 120 ms left and a
        // silent engine, about 50, 50 and 20.
        const int got = child_.read(buffer, READ_CHUNK, int(std::min(left, STOP_POLL_MS)));
        if (got == PLATFORM_INPUT_ENDED) output_ended_ = true;
        else if (got > 0) pending_.append(buffer, size_t(got));
    }
}

// The deadline is a point in time shared by all the skipped lines, so a chatty engine cannot
// extend it. *line is left alone unless a match is found.
LineStatus MatchEngine::read_until(const std::string& prefix, int64_t deadline_ms, const std::atomic<bool>& stop,
                                   std::string* line) {
    std::string read;
    for (;;) {
        const LineStatus status = read_line(deadline_ms, stop, &read);
        if (status != LineStatus::LINE) return status;
        if (read.compare(0, prefix.size(), prefix) == 0) {
            if (line) *line = read;
            return status;
        }
    }
}

void MatchEngine::finish() {
    if (!child_.started()) return;
    // Must come before the pipes are closed. A failed send is ignored, since the kill below
    // follows either way.
    send("quit");
    child_.close_pipes();
    child_.wait_exit(QUIT_GRACE_MS);
    child_.kill();
}

void MatchEngine::kill_now() { child_.kill(); }
