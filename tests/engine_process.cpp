/*
 * Starts a child process with its standard input and output on two pipes and exchanges text lines
 * with it under deadlines. Everything lives in the EngineProcess record that engine_start fills
 * and the other calls update. Bytes from the child collect in pending through fill_pending, and
 * take_line cuts lines out of it for the readers. engine_wait also drains output while it polls
 * for the exit, so lines can still be read afterwards. engine_stop comes last and ends the child,
 * the pipes and an owned directory.
 */
#include "engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The steady clock keeps deadlines right when the system time is changed.
int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void close_fd(int* fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

// Takes one complete line out of pending, dropping "\n" or "\r\n".
int take_line(EngineProcess* ep, std::string* line) {
    size_t end = ep->pending.find('\n');
    if (end == std::string::npos) return 0;
    size_t length = end;
    // For "ok\r\n", end is 3 and length becomes 2, while the erase below removes all 4 bytes.
    if (length > 0 && ep->pending[length - 1] == '\r') length--;
    line->assign(ep->pending, 0, length);
    ep->pending.erase(0, end + 1);
    return 1;
}

}  // namespace

// The fields are reset before the first step that can fail, so after a failed pipe or fork
// engine_stop can still remove the temporary directory.
int engine_start(EngineProcess* ep, const char* program, const char* workdir) {
    ep->pid = -1;
    ep->to_engine = ep->from_engine = -1;
    ep->pending.clear();
    ep->exit_code = -1;
    ep->owns_workdir = workdir ? 0 : 1;
    signal(SIGPIPE, SIG_IGN);  // a write to an engine that has exited must not end the test

    if (workdir) {
        ep->workdir = workdir;
    } else {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvinet-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters, so it needs a writable,
        // null-terminated buffer.
        std::vector<char> dir(pattern.begin(), pattern.end());
        dir.push_back('\0');
        if (!mkdtemp(dir.data())) return 0;
        ep->workdir = dir.data();
    }

    int in_pipe[2], out_pipe[2];
    if (pipe(in_pipe) != 0) return 0;
    if (pipe(out_pipe) != 0) {
        close(in_pipe[0]);
        close(in_pipe[1]);
        return 0;
    }
    pid_t pid = fork();
    if (pid < 0) {
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) close(fd);
        return 0;
    }
    if (pid == 0) {
        dup2(in_pipe[0], STDIN_FILENO);
        dup2(out_pipe[1], STDOUT_FILENO);
        // If the child kept the write end of its own input, it would never see end of input.
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) close(fd);
        // The directory changes before the exec, so a relative program path is resolved from
        // workdir. engine_start has returned 1 by then, and a failure here shows only as exit code
        // 126 or 127 from engine_wait.
        if (chdir(ep->workdir.c_str()) != 0) _exit(126);
        signal(SIGPIPE, SIG_DFL);  // the engine starts with the default, as under a GUI
        execl(program, program, (char*)nullptr);
        _exit(127);
    }
    // While the parent held these ends, reads would not report end of output and writes to an
    // exited engine would not fail.
    close(in_pipe[0]);
    close(out_pipe[1]);
    // Engines started later must not inherit these ends, or closing the input here would not reach
    // this engine as end of input.
    fcntl(in_pipe[1], F_SETFD, FD_CLOEXEC);
    fcntl(out_pipe[0], F_SETFD, FD_CLOEXEC);
    ep->pid = pid;
    ep->to_engine = in_pipe[1];
    ep->from_engine = out_pipe[0];
    return 1;
}

int engine_send(EngineProcess* ep, const std::string& line) {
    if (ep->to_engine < 0) return 0;
    std::string text = line + "\n";
    const char* p = text.data();
    size_t left = text.size();
    // A write may take only part of the text, so the loop goes on from the first unsent byte.
    while (left > 0) {
        ssize_t n = write(ep->to_engine, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        p += n;
        left -= size_t(n);
    }
    return 1;
}

namespace {

// Waits up to timeout_ms for output and appends what arrives to pending. At end of output the
// pipe is closed, and a last line without a line end is completed. Returns 0 on timeout.
int fill_pending(EngineProcess* ep, int timeout_ms) {
    if (ep->from_engine < 0) return 0;
    pollfd pfd = {ep->from_engine, POLLIN, 0};
    int ready = poll(&pfd, 1, timeout_ms);
    // An interrupted wait counts as progress, and the callers then recompute the time left.
    if (ready < 0 && errno == EINTR) return 1;
    if (ready <= 0) return 0;
    char buf[4096];
    ssize_t n = read(ep->from_engine, buf, sizeof buf);
    if (n < 0 && errno == EINTR) return 1;
    if (n <= 0) {
        close_fd(&ep->from_engine);
        if (!ep->pending.empty() && ep->pending.back() != '\n') ep->pending += '\n';
        return 1;
    }
    ep->pending.append(buf, size_t(n));
    return 1;
}

}  // namespace

int engine_read_line(EngineProcess* ep, std::string* line, int timeout_ms) {
    int64_t deadline = now_ms() + timeout_ms;
    for (;;) {
        // Buffered lines come first, so they are returned even with a timeout of 0 or after the
        // pipe has closed.
        if (take_line(ep, line)) return 1;
        if (ep->from_engine < 0) return 0;
        int64_t left = deadline - now_ms();
        if (left <= 0) return 0;
        fill_pending(ep, int(left));
    }
}

int engine_read_until(EngineProcess* ep, const std::string& expected, int timeout_ms,
                      std::vector<std::string>* seen, int prefix_only) {
    int64_t deadline = now_ms() + timeout_ms;
    std::string line;
    for (;;) {
        int64_t left = deadline - now_ms();
        // At 0 the call below still hands out lines already in pending.
        if (left < 0) left = 0;
        if (!engine_read_line(ep, &line, int(left))) return 0;
        if (seen) seen->push_back(line);
        if (prefix_only ? line.compare(0, expected.size(), expected) == 0 : line == expected) return 1;
    }
}

void engine_close_input(EngineProcess* ep) { close_fd(&ep->to_engine); }

int engine_wait(EngineProcess* ep, int timeout_ms) {
    // The child can be reaped only once, so later calls return the stored code.
    if (ep->pid < 0) return ep->exit_code;
    int64_t deadline = now_ms() + timeout_ms;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(ep->pid, &status, WNOHANG);
        if (r == ep->pid) {
            ep->pid = -1;
            ep->exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return ep->exit_code;
        }
        if (r < 0 && errno != EINTR) return -2;
        if (now_ms() >= deadline) return -2;
        // Keep reading output meanwhile (it stays available to engine_read_line), so that
        // an engine blocked on a full pipe can finish.
        if (ep->from_engine < 0 || !fill_pending(ep, 10)) usleep(1000);
    }
}

std::string engine_read_file(const EngineProcess* ep, const char* name) {
    std::ifstream in(std::filesystem::path(ep->workdir) / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void engine_stop(EngineProcess* ep) {
    close_fd(&ep->to_engine);
    if (ep->pid > 0) {
        // A timeout of 0 checks once, which keeps the real exit code of an engine that has already
        // ended.
        if (engine_wait(ep, 0) == -2) {
            kill(ep->pid, SIGKILL);
            int status = 0;
            // SIGKILL cannot be caught, so this blocking wait ends, and the child is gone before
            // its directory is removed.
            waitpid(ep->pid, &status, 0);
            ep->pid = -1;
            ep->exit_code = -1;
        }
    }
    close_fd(&ep->from_engine);
    if (!ep->workdir.empty() && ep->owns_workdir) {
        std::error_code ignored;
        std::filesystem::remove_all(ep->workdir, ignored);
    }
    ep->workdir.clear();
}
