// The system calls of util/platform.h on Windows (built with MinGW-w64).
#ifdef _WIN32

#include "util/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#ifndef SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
#define SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE 0x2
#endif

namespace {

HANDLE handle_of(PlatformFile file) { return reinterpret_cast<HANDLE>(file); }

// ---- Queues of bytes a reader thread fills -------------------------------------------------
//
// Windows cannot wait with a timeout on every kind of handle a program reads (a console, an
// anonymous pipe): a thread of its own reads the handle with blocking reads into a queue, and
// the program's reads wait on the queue with a timeout.

constexpr DWORD READ_CHUNK = 4096;
constexpr size_t NO_QUEUE_LIMIT = SIZE_MAX;  // the reader reads on however much is not taken

struct ByteQueue {
    std::mutex lock;
    std::condition_variable arrived;  // bytes or the end came
    std::condition_variable taken;    // bytes were taken: room in the queue
    std::string bytes;                // read and not yet taken
    bool ended = false;
};

// Reads handle in chunks into q until a read fails or meets the end (a closed pipe, the end of a
// file, Ctrl+Z; a missing handle ends at once): then marks the end, calls at_end with q's lock
// held, wakes the waiting readers and returns. Before each read it waits while `limit` bytes are
// not taken.
template <typename AtEnd>
void fill_byte_queue(ByteQueue* q, HANDLE handle, size_t limit, AtEnd at_end) {
    char chunk[READ_CHUNK];
    for (;;) {
        if (limit != NO_QUEUE_LIMIT) {
            std::unique_lock<std::mutex> guard(q->lock);
            q->taken.wait(guard, [q, limit] { return q->bytes.size() < limit; });
        }
        DWORD n = 0;
        const bool read = handle != nullptr && handle != INVALID_HANDLE_VALUE &&
                          ReadFile(handle, chunk, READ_CHUNK, &n, nullptr);
        std::lock_guard<std::mutex> guard(q->lock);
        if (!read || n == 0) {
            q->ended = true;
            at_end();
            q->arrived.notify_all();
            return;
        }
        q->bytes.append(chunk, n);
        q->arrived.notify_all();
    }
}

// With q's lock held (guard): waits up to timeout_ms milliseconds (0: not at all,
// PLATFORM_WAIT_FOREVER) for bytes or the end, then moves up to size bytes into buf. Returns
// their number (> 0), 0 when nothing came in time, or PLATFORM_INPUT_ENDED.
int take_from_byte_queue(ByteQueue* q, std::unique_lock<std::mutex>& guard, char* buf, int size, int timeout_ms) {
    const auto ready = [q] { return !q->bytes.empty() || q->ended; };
    if (timeout_ms == PLATFORM_WAIT_FOREVER)
        q->arrived.wait(guard, ready);
    else
        q->arrived.wait_for(guard, std::chrono::milliseconds(timeout_ms), ready);
    if (q->bytes.empty()) return q->ended ? PLATFORM_INPUT_ENDED : 0;
    const size_t n = std::min(size_t(size), q->bytes.size());
    std::memcpy(buf, q->bytes.data(), n);
    q->bytes.erase(0, n);
    q->taken.notify_all();
    return int(n);
}

// ---- Standard input ------------------------------------------------------------------------
//
// Windows has no poll(2) for every kind of standard input (a console, a pipe from a GUI, a file):
// it is read through a queue of bytes (above).

constexpr size_t INPUT_QUEUE_LIMIT = 1 << 16;  // the reader waits while this much is not taken

struct InputQueue : ByteQueue {
    bool reading = false;  // the reader thread runs
};

// Never destroyed: the reader may still wait in a read when the program ends.
InputQueue& input_queue() {
    static InputQueue* queue = new InputQueue;
    return *queue;
}

void read_standard_input(InputQueue* q) {
    fill_byte_queue(q, GetStdHandle(STD_INPUT_HANDLE), INPUT_QUEUE_LIMIT, [q] { q->reading = false; });
}

// Starts the reader the first time input is asked for (the queue's lock held).
void start_reader(InputQueue* q) {
    if (q->reading || q->ended) return;
    q->reading = true;
    std::thread(read_standard_input, q).detach();
}

// ---- Memory --------------------------------------------------------------------------------

// True when this process may use large pages: the account holds the privilege to lock pages in
// memory ("Lock pages in memory" in the local security policy), which is then turned on.
bool large_pages_allowed() {
    static const bool allowed = [] {
        if (GetLargePageMinimum() == 0) return false;
        HANDLE token;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
        TOKEN_PRIVILEGES privileges{};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        bool ok = LookupPrivilegeValueA(nullptr, "SeLockMemoryPrivilege", &privileges.Privileges[0].Luid) &&
                  AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                  GetLastError() == ERROR_SUCCESS;  // not ERROR_NOT_ALL_ASSIGNED
        CloseHandle(token);
        return ok;
    }();
    return allowed;
}

// ---- Files shared by several engines -------------------------------------------------------

// The lock of a shared file is on one byte far beyond any data: Windows' locks keep others from
// writing what they cover, which this lock must not.
constexpr DWORD LOCK_OFFSET_HIGH = 0x40000000;  // the byte at 2^62
constexpr DWORD LOCK_OFFSET_LOW = 0;
constexpr DWORD LOCK_LENGTH = 1;
// A write at this offset goes to the end of the file, whoever wrote there before.
constexpr DWORD WRITE_AT_END = 0xFFFFFFFF;

OVERLAPPED lock_region() {
    OVERLAPPED region{};
    region.Offset = LOCK_OFFSET_LOW;
    region.OffsetHigh = LOCK_OFFSET_HIGH;
    return region;
}

// ---- Paths and folders ---------------------------------------------------------------------

constexpr int TEMP_NAME_ATTEMPTS = 100;
constexpr int TEMP_NAME_DIGITS = 8;

bool is_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

// ---- Standard input ------------------------------------------------------------------------

int platform_read_input(char* buf, int size, int timeout_ms) {
    InputQueue& q = input_queue();
    std::unique_lock<std::mutex> guard(q.lock);
    start_reader(&q);
    return take_from_byte_queue(&q, guard, buf, size, timeout_ms);
}

int platform_input_waiting() {
    InputQueue& q = input_queue();
    std::lock_guard<std::mutex> guard(q.lock);
    start_reader(&q);
    if (!q.bytes.empty()) return int(std::min(q.bytes.size(), size_t(INT32_MAX)));
    return q.ended ? 1 : 0;
}

// A reader that met the end has stopped; the next read starts another on the standard input of
// then. A reader still waiting in a read goes on reading the handle it has.
void platform_input_reset() {
    InputQueue& q = input_queue();
    std::lock_guard<std::mutex> guard(q.lock);
    q.bytes.clear();
    q.ended = false;
    q.taken.notify_all();
}

// ---- Memory --------------------------------------------------------------------------------

// The table lies in a block `alignment` bytes larger, at its first aligned address past the start;
// the block's own address is kept in the word just before the table. Memory from VirtualAlloc is
// zeroed; large pages are taken whole and at once, others as they are first written.
void* platform_table_alloc(uint64_t bytes, uint64_t alignment) {
    if (bytes > SIZE_MAX - 2 * alignment) return nullptr;
    const SIZE_T total = SIZE_T(bytes + alignment);
    void* block = nullptr;
    if (large_pages_allowed() && total % GetLargePageMinimum() == 0)
        block = VirtualAlloc(nullptr, total, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE);
    if (!block) block = VirtualAlloc(nullptr, total, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!block) return nullptr;
    const uintptr_t start = (uintptr_t(block) + alignment) & ~uintptr_t(alignment - 1);
    char* table = static_cast<char*>(block) + (start - uintptr_t(block));
    reinterpret_cast<void**>(table)[-1] = block;
    return table;
}

void platform_table_free(void* table) {
    if (table) VirtualFree(static_cast<void**>(table)[-1], 0, MEM_RELEASE);
}

bool platform_table_populate(void*, uint64_t) { return false; }

uint64_t platform_physical_memory() {
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status) || status.ullTotalPhys == 0) return UINT64_MAX;
    return uint64_t(status.ullTotalPhys);
}

uint64_t platform_peak_resident_memory() {
    PROCESS_MEMORY_COUNTERS counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return uint64_t(counters.PeakWorkingSetSize);
}

// ---- Files shared by several engines -------------------------------------------------------

// Shared for reading, writing and deleting, as a POSIX file is; handles are not inherited.
PlatformFile platform_open_append(const char* name) {
    const HANDLE h = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? PLATFORM_NO_FILE : reinterpret_cast<PlatformFile>(h);
}

void platform_write(PlatformFile file, const char* text, size_t length) {
    while (length > 0) {
        OVERLAPPED at_end{};
        at_end.Offset = WRITE_AT_END;
        at_end.OffsetHigh = WRITE_AT_END;
        const DWORD chunk = length > MAXDWORD ? MAXDWORD : DWORD(length);
        DWORD written = 0;
        if (!WriteFile(handle_of(file), text, chunk, &written, &at_end) || written == 0) return;
        text += written;
        length -= written;
    }
}

bool platform_truncate(PlatformFile file) {
    LARGE_INTEGER start{};
    return SetFilePointerEx(handle_of(file), start, nullptr, FILE_BEGIN) && SetEndOfFile(handle_of(file));
}

bool platform_try_lock_exclusive(PlatformFile file) {
    OVERLAPPED region = lock_region();
    return LockFileEx(handle_of(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, LOCK_LENGTH, 0,
                      &region);
}

// As flock(2) does, an exclusive lock is released before the shared one is taken.
void platform_lock_shared(PlatformFile file) {
    OVERLAPPED region = lock_region();
    UnlockFileEx(handle_of(file), 0, LOCK_LENGTH, 0, &region);
    region = lock_region();
    LockFileEx(handle_of(file), 0, 0, LOCK_LENGTH, 0, &region);
}

void platform_close(PlatformFile file) { CloseHandle(handle_of(file)); }

// ---- Files of the C library ----------------------------------------------------------------

int64_t platform_regular_file_size(std::FILE* file) {
    struct _stat64 st;
    if (_fstat64(_fileno(file), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return -1;
    return int64_t(st.st_size);
}

bool platform_seek(std::FILE* file, int64_t offset) { return _fseeki64(file, offset, SEEK_SET) == 0; }

// ---- Paths and folders ---------------------------------------------------------------------

// Opened for its attributes only, following links; folders open too (backup semantics).
PathKind platform_path_kind(const std::string& path, int64_t* size) {
    const HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME
                   ? PathKind::MISSING
                   : PathKind::OTHER;
    }
    PathKind kind = PathKind::OTHER;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info)) {
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            kind = PathKind::FOLDER;
        } else {
            kind = PathKind::REGULAR_FILE;
            if (size) *size = (int64_t(info.nFileSizeHigh) << 32) | int64_t(info.nFileSizeLow);
        }
    }
    CloseHandle(h);
    return kind;
}

bool platform_list_folder(const std::string& folder, std::vector<std::string>* names) {
    WIN32_FIND_DATAA entry;
    const HANDLE h = FindFirstFileA(platform_join_path(folder, "*").c_str(), &entry);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;  // an empty drive
    do {
        const std::string name = entry.cFileName;
        if (name != "." && name != "..") names->push_back(name);
    } while (FindNextFileA(h, &entry));
    FindClose(h);
    return true;
}

std::string platform_join_path(const std::string& folder, const std::string& name) {
    if (!folder.empty() && (is_separator(folder.back()) || folder.back() == ':')) return folder + name;
    return folder + PLATFORM_PATH_SEPARATOR + name;
}

std::string platform_absolute_path(const std::string& path) {
    if (path.empty()) return path;
    const DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::string full(needed, '\0');
    const DWORD length = GetFullPathNameA(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return path;
    full.resize(length);
    return full;
}

// A folder under the user's temporary folder (private to the user), its name made of random
// hexadecimal digits; a name already taken is tried again with others.
std::string platform_make_temp_folder(const char* prefix) {
    char base[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof base, base);
    if (length == 0 || length > MAX_PATH) return "";
    std::random_device device;
    std::mt19937_64 random(uint64_t(device()) ^ uint64_t(GetCurrentProcessId()) ^ uint64_t(GetTickCount64()));
    for (int attempt = 0; attempt < TEMP_NAME_ATTEMPTS; attempt++) {
        char digits[TEMP_NAME_DIGITS + 1];
        std::snprintf(digits, sizeof digits, "%08x", unsigned(random()));
        const std::string folder = platform_join_path(base, std::string(prefix) + digits);
        if (CreateDirectoryA(folder.c_str(), nullptr)) return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return "";
    }
    return "";
}

// A hard link where target is on the same volume (no privilege needed), else a symbolic link where
// the system allows one without a privilege (developer mode); a symbolic link that does not lead
// to the file (as Wine makes them) is taken away again.
bool platform_link_file(const std::string& target, const std::string& link) {
    if (GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES) return false;  // the name is taken
    if (CreateHardLinkA(link.c_str(), target.c_str(), nullptr)) return true;
    if (!CreateSymbolicLinkA(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) return false;
    if (platform_path_kind(link, nullptr) == PathKind::REGULAR_FILE) return true;
    DeleteFileA(link.c_str());
    return false;
}

bool platform_remove_file(const std::string& path) { return DeleteFileA(path.c_str()); }

bool platform_remove_folder(const std::string& folder) { return RemoveDirectoryA(folder.c_str()); }

// ---- Programs this one starts --------------------------------------------------------------
//
// The child's output is read through a queue of bytes (above). The reader thread owns the queue
// with the child object and ends when the pipe breaks (the child has ended), so that a child
// killed while the thread reads leaves nothing waiting on the object.

namespace {

struct ChildOutput : ByteQueue {
    HANDLE pipe = nullptr;  // this side's end of the child's output; closed by the reader
};

void read_child_output(std::shared_ptr<ChildOutput> out) {
    fill_byte_queue(out.get(), out->pipe, NO_QUEUE_LIMIT, [&out] {
        CloseHandle(out->pipe);
        out->pipe = nullptr;
    });
}

void close_handle(HANDLE* handle) {
    if (*handle) CloseHandle(*handle);
    *handle = nullptr;
}

}  // namespace

struct PlatformChild::State {
    HANDLE process = nullptr;
    HANDLE to_child = nullptr;  // this side's end of the child's input
    std::shared_ptr<ChildOutput> output;
    bool output_closed = false;  // close_pipes: what still arrives is not read
};

PlatformChild::PlatformChild() : state_(std::make_unique<State>()) {}

PlatformChild::~PlatformChild() { kill(); }

bool PlatformChild::start(const std::string& command) {
    kill();
    // The child's ends of the pipes are inheritable from their making to the child's start: one
    // child at a time is started, so that no other child inherits them.
    static std::mutex start_lock;
    std::lock_guard<std::mutex> starting(start_lock);
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE child_in = nullptr, to_child = nullptr, from_child = nullptr, child_out = nullptr;
    if (!CreatePipe(&child_in, &to_child, &inheritable, 0)) return false;
    if (!CreatePipe(&from_child, &child_out, &inheritable, 0)) {
        CloseHandle(child_in);
        CloseHandle(to_child);
        return false;
    }
    SetHandleInformation(to_child, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(from_child, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_in;
    startup.hStdOutput = child_out;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    const bool ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started);
    CloseHandle(child_in);
    CloseHandle(child_out);
    if (!ok) {
        CloseHandle(to_child);
        CloseHandle(from_child);
        return false;
    }
    CloseHandle(started.hThread);
    state_->process = started.hProcess;
    state_->to_child = to_child;
    state_->output = std::make_shared<ChildOutput>();
    state_->output->pipe = from_child;
    state_->output_closed = false;
    std::thread(read_child_output, state_->output).detach();
    return true;
}

bool PlatformChild::write(const char* text, size_t length) {
    while (length > 0) {
        if (!state_->to_child) return false;
        DWORD written = 0;
        if (!WriteFile(state_->to_child, text, DWORD(length), &written, nullptr) || written == 0) return false;
        text += written;
        length -= written;
    }
    return true;
}

int PlatformChild::read(char* buf, int size, int timeout_ms) {
    if (!state_->output || state_->output_closed) return PLATFORM_INPUT_ENDED;
    ChildOutput& out = *state_->output;
    std::unique_lock<std::mutex> guard(out.lock);
    return take_from_byte_queue(&out, guard, buf, size, timeout_ms);
}

void PlatformChild::close_pipes() {
    close_handle(&state_->to_child);
    state_->output_closed = true;  // the reader closes its end once the child has gone
}

bool PlatformChild::wait_exit(int64_t timeout_ms) {
    if (!state_->process) return true;
    return WaitForSingleObject(state_->process, DWORD(std::max<int64_t>(timeout_ms, 0))) == WAIT_OBJECT_0;
}

void PlatformChild::kill() {
    close_pipes();
    if (!state_->process) return;
    if (WaitForSingleObject(state_->process, 0) != WAIT_OBJECT_0) TerminateProcess(state_->process, 1);
    WaitForSingleObject(state_->process, INFINITE);
    close_handle(&state_->process);
    state_->output.reset();
}

bool PlatformChild::started() const { return state_->process != nullptr; }

#endif  // _WIN32
