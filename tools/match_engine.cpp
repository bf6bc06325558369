#include "tools/match_engine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "util/clock.h"

namespace {

constexpr int64_t STOP_POLL_MS = 50;     // longest wait before the stop flag is looked at again
constexpr int64_t QUIT_GRACE_MS = 1000;  // time an engine has to exit after "quit"
constexpr int64_t REAP_POLL_MS = 5;      // interval of the looks for its exit
constexpr size_t READ_CHUNK = 4096;
constexpr size_t MAX_LINE = 1 << 20;     // a longer line is cut there (an engine gone wild)

}  // namespace

MatchEngine::~MatchEngine() { kill_now(); }

bool MatchEngine::start(const std::string& command) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    const char* text = command.c_str();
    const pid_t pid = fork();
    if (pid == 0) {
        // The child: only calls that are safe between fork and exec in a threaded program.
        setpgid(0, 0);
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        execl("/bin/sh", "sh", "-c", text, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (pid < 0) {
        close(in[1]);
        close(out[0]);
        return false;
    }
    setpgid(pid, pid);  // also here, so that the group exists before any kill
    pid_ = pid;
    to_engine_ = in[1];
    from_engine_ = out[0];
    pending_.clear();
    return true;
}

bool MatchEngine::send(const std::string& line) {
    if (to_engine_ < 0) return false;
    const std::string text = line + "\n";
    const char* at = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t written = write(to_engine_, at, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        at += written;
        left -= size_t(written);
    }
    return true;
}

LineStatus MatchEngine::read_line(int64_t deadline_ms, const std::atomic<bool>& stop, std::string* line) {
    for (;;) {
        const size_t end = pending_.find('\n');
        if (end != std::string::npos || pending_.size() >= MAX_LINE) {
            const size_t cut = end == std::string::npos ? pending_.size() : end;
            line->assign(pending_, 0, cut);
            if (!line->empty() && line->back() == '\r') line->pop_back();
            pending_.erase(0, std::min(pending_.size(), cut + 1));
            return LineStatus::LINE;
        }
        if (from_engine_ < 0) return LineStatus::END;
        if (stop.load()) return LineStatus::STOPPED;
        const int64_t left = deadline_ms - now_ms();
        if (left <= 0) return LineStatus::TIMEOUT;
        pollfd watch = {from_engine_, POLLIN, 0};
        const int ready = poll(&watch, 1, int(std::min(left, STOP_POLL_MS)));
        if (ready <= 0) continue;  // a timeout slice or a signal: look again
        char buffer[READ_CHUNK];
        const ssize_t got = read(from_engine_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            close(from_engine_);
            from_engine_ = -1;
            continue;  // a last line without its line end is lost with the engine
        }
        pending_.append(buffer, size_t(got));
    }
}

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

void MatchEngine::close_pipes() {
    if (to_engine_ >= 0) close(to_engine_);
    if (from_engine_ >= 0) close(from_engine_);
    to_engine_ = from_engine_ = -1;
}

void MatchEngine::reap(int64_t grace_ms) {
    if (pid_ < 0) return;
    // The exit is looked for without reaping (WNOWAIT): while the shell is not reaped its group
    // id cannot be taken by another process, so the kill of the group reaches only what it left.
    const int64_t deadline = now_ms() + grace_ms;
    for (;;) {
        siginfo_t info{};
        const int looked = waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
        if (looked < 0 && errno == EINTR) continue;
        if (looked < 0 || info.si_pid == pid_ || now_ms() >= deadline) break;
        usleep(REAP_POLL_MS * 1000);
    }
    kill(-pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

void MatchEngine::finish() {
    if (pid_ < 0) return close_pipes();
    send("quit");
    close_pipes();
    reap(QUIT_GRACE_MS);
}

void MatchEngine::kill_now() {
    close_pipes();
    if (pid_ < 0) return;
    kill(-pid_, SIGKILL);
    reap(0);
}
