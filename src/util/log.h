// Levelled output: every message goes to the console and/or the three text files.
//
// The files are shared safely by several engines started in one folder: each is opened for
// appending and receives whole lines only, each batch of lines in one write, so lines of
// different engines never mix. "logfile.txt" holds the lines of this run: it is emptied at
// start unless another engine still writes to it (then the new lines follow the others).
// "errfile.txt" and "dumpfile.txt" are appended to across runs.
#pragma once

// Where a message goes: one of these bits or several together, e.g. LOG_CONSOLE | LOG_FILE.
constexpr int LOG_CONSOLE = 1;  // standard output (the controlling program)
constexpr int LOG_FILE = 2;     // logfile.txt
constexpr int LOG_ERROR = 4;    // errfile.txt
constexpr int LOG_DUMP = 8;     // dumpfile.txt

// Opens the three files in the working directory at the start of a run (nothing while the
// files are turned off); a file that cannot be opened is silently not written.
void log_open_files();
// Writes any unfinished line and closes the three files.
void log_close_files();
// The "Log Files" option: off closes the three files and nothing more reaches the disk; on
// opens them again for appending, "logfile.txt" kept as it is. Setting the state the files
// already have changes nothing.
void log_set_files(bool on);
// Console output on or off; the files are unaffected. Tools that run the search without a
// controlling program turn the console off around it.
void log_set_console(bool on);
// Console output of the calling thread on or off (on for every new thread): while it is off,
// what the thread writes goes to the files only. The bench and the tools run searches on their
// own engines with the console of the searching thread off, while other threads print on.
void log_set_thread_console(bool on);
// Turns the calling thread's console off for the life of the object, then back on.
class ThreadConsoleOff {
public:
    ThreadConsoleOff() { log_set_thread_console(false); }
    ~ThreadConsoleOff() { log_set_thread_console(true); }
    ThreadConsoleOff(const ThreadConsoleOff&) = delete;
    ThreadConsoleOff& operator=(const ThreadConsoleOff&) = delete;
};
// Silences the calling thread: log_printf writes nothing from it. The search's helper threads
// call it first, so that only the thread that owns the input and output ever writes.
void log_quiet_thread();
// True on a thread that log_quiet_thread silenced.
bool log_thread_is_quiet();
// Writes a printf-style message to every destination named by the LOG_* bits of level.
void log_printf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
