// The system calls of util/platform.h on POSIX systems (Linux).
#ifndef _WIN32

#include "util/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "util/clock.h"

extern char** environ;

namespace {

constexpr int INPUT_FD = 0;
constexpr mode_t SHARED_FILE_MODE = 0644;
constexpr size_t WORKING_FOLDER_SIZE = 4096;
constexpr const char* DEFAULT_TEMP_FOLDER = "/tmp";
constexpr const char* TEMP_NAME_PATTERN = "XXXXXX";  // mkdtemp's random part
constexpr const char* SHELL = "/bin/sh";
constexpr int64_t EXIT_POLL_MS = 5;  // interval of the looks for a child's exit

}  // namespace

// ---- Standard input ------------------------------------------------------------------------

// Reads only when poll(2) says something is there, so the read never blocks. Readable, hung up,
// failed or not open: the read returns bytes, or meets the end or the error, which ends the input.
int platform_read_input(char* buf, int size, int timeout_ms) {
    pollfd p = {INPUT_FD, POLLIN, 0};
    const int ready = poll(&p, 1, timeout_ms);
    if (ready == 0) return 0;
    if (ready < 0) return errno == EINTR ? 0 : PLATFORM_INPUT_ENDED;
    const ssize_t n = read(INPUT_FD, buf, size_t(size));
    if (n > 0) return int(n);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    return PLATFORM_INPUT_ENDED;
}

int platform_input_waiting() {
    pollfd p = {INPUT_FD, POLLIN, 0};
    const int ready = poll(&p, 1, 0);
    if (ready == 0) return 0;
    if (ready < 0) return errno == EINTR ? 0 : 1;
    // Readable, hung up, failed or not open: a count of waiting bytes, or else 1 for the end of
    // input (or the error) that the next read meets.
    int waiting = 0;
    if (ioctl(INPUT_FD, FIONREAD, &waiting) < 0 || waiting <= 0) return 1;
    return waiting;
}

void platform_input_reset() {}

// ---- Memory --------------------------------------------------------------------------------

// The table lies in a zeroed block `alignment` bytes larger, at its first aligned address past the
// start; the block's own address is kept in the word just before the table. calloc rather than
// aligned_alloc + memset: a large block comes straight from the system, already zeroed, and calloc
// then writes nothing, so each page is written only when it is populated.
void* platform_table_alloc(uint64_t bytes, uint64_t alignment) {
    if (bytes > SIZE_MAX - 2 * alignment) return nullptr;
    char* block = static_cast<char*>(std::calloc(size_t(bytes + alignment), 1));
    if (!block) return nullptr;
    const uintptr_t start = (uintptr_t(block) + alignment) & ~uintptr_t(alignment - 1);
    char* table = block + (start - uintptr_t(block));
    reinterpret_cast<char**>(table)[-1] = block;
#ifdef MADV_HUGEPAGE
    // Advice only: a system without transparent huge pages keeps small pages.
    madvise(table, size_t(bytes), MADV_HUGEPAGE);
#endif
    return table;
}

void platform_table_free(void* table) {
    if (table) std::free(static_cast<char**>(table)[-1]);
}

// One call maps every page (far quicker than a fault per page, which can take 10 us each under a
// virtual machine), on kernels that have it.
bool platform_table_populate(void* table, uint64_t bytes) {
#ifdef MADV_POPULATE_WRITE
    return madvise(table, size_t(bytes), MADV_POPULATE_WRITE) == 0;
#else
    (void)table;
    (void)bytes;
    return false;
#endif
}

uint64_t platform_physical_memory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return UINT64_MAX;
    return uint64_t(pages) * uint64_t(page_size);
}

uint64_t platform_peak_resident_memory() {
    rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) != 0 || usage.ru_maxrss <= 0) return 0;
    return uint64_t(usage.ru_maxrss) * 1024;  // Linux counts it in kilobytes
}

// ---- Files shared by several engines -------------------------------------------------------

PlatformFile platform_open_append(const char* name) {
    const int fd = open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, SHARED_FILE_MODE);
    return fd >= 0 ? PlatformFile(fd) : PLATFORM_NO_FILE;
}

void platform_write(PlatformFile file, const char* text, size_t length) {
    while (length > 0) {
        const ssize_t n = write(int(file), text, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        length -= size_t(n);
    }
}

bool platform_truncate(PlatformFile file) { return ftruncate(int(file), 0) == 0; }

bool platform_try_lock_exclusive(PlatformFile file) { return flock(int(file), LOCK_EX | LOCK_NB) == 0; }

void platform_lock_shared(PlatformFile file) {
    while (flock(int(file), LOCK_SH) != 0 && errno == EINTR) {
    }
}

void platform_close(PlatformFile file) { close(int(file)); }

// ---- Files of the C library ----------------------------------------------------------------

int64_t platform_regular_file_size(std::FILE* file) {
    struct stat st;
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return int64_t(st.st_size);
}

bool platform_seek(std::FILE* file, int64_t offset) { return fseeko(file, off_t(offset), SEEK_SET) == 0; }

// ---- Paths and folders ---------------------------------------------------------------------

PathKind platform_path_kind(const std::string& path, int64_t* size) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return PathKind::MISSING;
    if (S_ISDIR(st.st_mode)) return PathKind::FOLDER;
    if (!S_ISREG(st.st_mode)) return PathKind::OTHER;
    if (size) *size = int64_t(st.st_size);
    return PathKind::REGULAR_FILE;
}

bool platform_list_folder(const std::string& folder, std::vector<std::string>* names) {
    DIR* d = opendir(folder.c_str());
    if (!d) return false;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names->push_back(name);
    }
    closedir(d);
    return true;
}

std::string platform_join_path(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == PLATFORM_PATH_SEPARATOR) return folder + name;
    return folder + PLATFORM_PATH_SEPARATOR + name;
}

std::string platform_absolute_path(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char cwd[WORKING_FOLDER_SIZE];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return platform_join_path(cwd, path);
}

std::string platform_make_temp_folder(const char* prefix) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string pattern =
        platform_join_path(tmp && *tmp ? tmp : DEFAULT_TEMP_FOLDER, std::string(prefix) + TEMP_NAME_PATTERN);
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

bool platform_link_file(const std::string& target, const std::string& link) {
    return symlink(target.c_str(), link.c_str()) == 0;
}

bool platform_remove_file(const std::string& path) { return unlink(path.c_str()) == 0; }

bool platform_remove_folder(const std::string& folder) { return rmdir(folder.c_str()) == 0; }

// ---- Programs this one starts --------------------------------------------------------------

// The child's process (-1: none; also its process group) and this side's ends of its pipes.
struct PlatformChild::State {
    pid_t pid = -1;
    int to_child = -1;
    int from_child = -1;
};

PlatformChild::PlatformChild() : state_(std::make_unique<State>()) {}

PlatformChild::~PlatformChild() { kill(); }

namespace {

void close_fd(int* fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

}  // namespace

// posix_spawn rather than fork: nothing of this (threaded) program runs in the child, and the
// pipes, opened close-on-exec, reach no other child started at the same time.
bool PlatformChild::start(const std::string& command) {
    kill();
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);  // a group of its own, so that a kill reaches all of it
    // The child starts with the default signal actions: this program may ignore SIGPIPE.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    std::vector<char> text(command.begin(), command.end());
    text.push_back('\0');
    char shell_name[] = "sh";
    char option[] = "-c";
    char* arguments[] = {shell_name, option, text.data(), nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, SHELL, &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(in[0]);
    close(out[1]);
    if (failed) {
        close(in[1]);
        close(out[0]);
        return false;
    }
    state_->pid = pid;
    state_->to_child = in[1];
    state_->from_child = out[0];
    return true;
}

bool PlatformChild::write(const char* text, size_t length) {
    while (length > 0) {
        if (state_->to_child < 0) return false;
        const ssize_t written = ::write(state_->to_child, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text += written;
        length -= size_t(written);
    }
    return true;
}

int PlatformChild::read(char* buf, int size, int timeout_ms) {
    if (state_->from_child < 0) return PLATFORM_INPUT_ENDED;
    pollfd watch = {state_->from_child, POLLIN, 0};
    const int ready = poll(&watch, 1, timeout_ms);
    if (ready == 0 || (ready < 0 && errno == EINTR)) return 0;
    const ssize_t got = ready < 0 ? -1 : ::read(state_->from_child, buf, size_t(size));
    if (got > 0) return int(got);
    if (got < 0 && errno == EINTR) return 0;
    close_fd(&state_->from_child);
    return PLATFORM_INPUT_ENDED;
}

void PlatformChild::close_pipes() {
    close_fd(&state_->to_child);
    close_fd(&state_->from_child);
}

// The exit is looked for without reaping (WNOWAIT): while the shell is not reaped its group id
// cannot be taken by another process, so that the kill of the group reaches only what it left.
bool PlatformChild::wait_exit(int64_t timeout_ms) {
    if (state_->pid < 0) return true;
    const int64_t deadline = now_ms() + timeout_ms;
    for (;;) {
        siginfo_t info{};
        const int looked = waitid(P_PID, id_t(state_->pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (looked < 0 && errno == EINTR) continue;
        if (looked < 0 || info.si_pid == state_->pid) return true;
        if (now_ms() >= deadline) return false;
        usleep(useconds_t(EXIT_POLL_MS * 1000));
    }
}

void PlatformChild::kill() {
    close_pipes();
    if (state_->pid < 0) return;
    ::kill(-state_->pid, SIGKILL);
    while (waitpid(state_->pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    state_->pid = -1;
}

bool PlatformChild::started() const { return state_->pid >= 0; }

#endif  // !_WIN32
