// The few calls into the operating system that the engine makes, for POSIX systems (Linux) and
// Windows: standard input without blocking, memory for the large tables, the log files shared by
// several engines, files beyond 2 GB, folders and links, and the programs the tools start (the
// engines of a match). util/platform_posix.cpp and
// util/platform_windows.cpp implement them; the rest of the engine knows no system.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// ---- Standard input ------------------------------------------------------------------------

constexpr int PLATFORM_WAIT_FOREVER = -1;  // a timeout: until something arrives
constexpr int PLATFORM_INPUT_ENDED = -1;   // the input has ended, or failed: nothing more will come

// Reads once from standard input into buf (size > 0 bytes), waiting up to timeout_ms milliseconds
// (0: not at all, PLATFORM_WAIT_FOREVER) for something to arrive. Returns the number of bytes read
// (> 0), 0 when nothing arrived in time (or a signal came first), or PLATFORM_INPUT_ENDED.
int platform_read_input(char* buf, int size, int timeout_ms);

// What standard input holds for a read now, without blocking: the number of bytes waiting, 1 when
// what waits is the end of the input or an error (so that a read meets it), 0 when nothing does.
int platform_input_waiting();

// Standard input is a new input (a test gave descriptor 0 another source): an end met before is
// forgotten.
void platform_input_reset();

// ---- Memory --------------------------------------------------------------------------------

// Zeroed memory of `bytes` bytes (a multiple of alignment, itself a power of two) at an address
// that is a multiple of alignment, in pages as large as the system gives for it: transparent huge
// pages on Linux, large pages on Windows where the account may lock pages in memory. Null when the
// system refuses. The pages may be mapped in only as they are first written. Release it with
// platform_table_free.
void* platform_table_alloc(uint64_t bytes, uint64_t alignment);
// Releases a block from platform_table_alloc; null is ignored.
void platform_table_free(void* table);
// Maps in every page of [table, table + bytes) of a block from platform_table_alloc in one call to
// the system where it has one; false when it has none (the caller then writes each page).
bool platform_table_populate(void* table, uint64_t bytes);

// The machine's memory in bytes, UINT64_MAX when the system does not say.
uint64_t platform_physical_memory();
// The most memory this process has held resident at once so far, in bytes (its peak resident set
// on Linux, peak working set on Windows); 0 when the system does not say.
uint64_t platform_peak_resident_memory();

// ---- Files shared by several engines (the log files) ---------------------------------------

// An open file of the system: a descriptor or a handle. PLATFORM_NO_FILE is none.
using PlatformFile = intptr_t;
constexpr PlatformFile PLATFORM_NO_FILE = -1;

// Opens (creating it) the file for appending: every write goes to its end, whatever other programs
// wrote before, and the file is not inherited by programs this one starts. PLATFORM_NO_FILE when
// it cannot be opened.
PlatformFile platform_open_append(const char* name);
// Writes all of text at the end of the file; a write cut short (a full disk) gives up silently.
void platform_write(PlatformFile file, const char* text, size_t length);
// Empties the file; false when the system refuses.
bool platform_truncate(PlatformFile file);
// Takes the file's lock exclusively if no other open file holds it, at once; true when taken.
bool platform_try_lock_exclusive(PlatformFile file);
// Holds the file's lock shared, waiting while another file holds it exclusively; an exclusive lock
// of this file becomes shared. The lock does not keep anyone from writing the file.
void platform_lock_shared(PlatformFile file);
// Closes the file, releasing its lock.
void platform_close(PlatformFile file);

// ---- Files of the C library ----------------------------------------------------------------

// The size of the open file in bytes when it is a regular file (not a folder, device or pipe), else -1.
int64_t platform_regular_file_size(std::FILE* file);
// Moves the file's position to offset bytes from its start, offsets beyond 2 GB included; false
// on failure.
bool platform_seek(std::FILE* file, int64_t offset);

// ---- Paths and folders ---------------------------------------------------------------------

// What a path names, following links.
enum class PathKind { MISSING, REGULAR_FILE, FOLDER, OTHER };
// The kind of the path; *size (when not null) is set to a regular file's size in bytes.
PathKind platform_path_kind(const std::string& path, int64_t* size);

// The names in the folder ("." and ".." left out), in the order the system gives them; false
// when the folder cannot be read.
bool platform_list_folder(const std::string& folder, std::vector<std::string>* names);

// The separator of folders in a path ('/'; '\\' on Windows, which takes '/' too) and of the
// entries of a folder list such as SyzygyPath (':'; ';' on Windows, where ':' follows a drive).
#ifdef _WIN32
constexpr char PLATFORM_PATH_SEPARATOR = '\\';
constexpr char PLATFORM_PATH_LIST_SEPARATOR = ';';
#else
constexpr char PLATFORM_PATH_SEPARATOR = '/';
constexpr char PLATFORM_PATH_LIST_SEPARATOR = ':';
#endif

// folder and name joined by the path separator (none added when folder already ends in one).
std::string platform_join_path(const std::string& folder, const std::string& name);
// The path made absolute against the working folder; unchanged when it already is absolute or
// the working folder is not known.
std::string platform_absolute_path(const std::string& path);

// Creates a new, empty folder that only this user may use, in the system's folder for temporary
// files (TMPDIR on POSIX systems, else /tmp; the user's temporary folder on Windows), named
// prefix followed by random characters. Returns its path, "" on failure.
std::string platform_make_temp_folder(const char* prefix);
// Makes link a name for the existing file target (an absolute path): a symbolic link, or on
// Windows, where those may need a privilege, a hard link when target is on the same volume and
// a symbolic link otherwise. False on failure (the name taken, or no link possible).
bool platform_link_file(const std::string& target, const std::string& link);
// Removes a file or link (not what a link points to); false on failure.
bool platform_remove_file(const std::string& path);
// Removes an empty folder; false on failure.
bool platform_remove_folder(const std::string& folder);

// ---- Programs this one starts (the engines of a match) -------------------------------------

// A program started by this one and spoken to through pipes: its standard input and output are
// this object's; its standard error is this program's. On POSIX systems the command is run by
// /bin/sh -c in a process group of its own; on Windows it is the command line of a new process
// (its first word the program). Destroying the object kills the program if it still runs.
// Several threads may each start and drive their own.
class PlatformChild {
public:
    PlatformChild();
    ~PlatformChild();
    PlatformChild(const PlatformChild&) = delete;
    PlatformChild& operator=(const PlatformChild&) = delete;

    // Starts the command; false (with nothing left running) when no program could be started.
    // A child that runs already is killed first.
    bool start(const std::string& command);
    // Writes all of text to the program's input; false when it no longer reads (or has no input).
    bool write(const char* text, size_t length);
    // Waits up to timeout_ms milliseconds (0: not at all) for the program's output and reads what
    // is there into buf (size > 0 bytes): the number of bytes read (> 0), 0 when nothing came in
    // time, or PLATFORM_INPUT_ENDED once its output has closed (it ended, or closed it).
    int read(char* buf, int size, int timeout_ms);
    // Closes both pipes: the program reads the end of its input.
    void close_pipes();
    // Waits up to timeout_ms milliseconds for the program to end by itself; true when it has.
    bool wait_exit(int64_t timeout_ms);
    // Kills the program and what it started (its process group; on Windows the process), and
    // waits until it has ended. Nothing happens when none runs.
    void kill();
    // True from a successful start until kill.
    bool started() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
