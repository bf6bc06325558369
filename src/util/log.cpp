#include "util/log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "util/platform.h"

namespace {

// One of the three files: the open file (PLATFORM_NO_FILE while closed) and the start of a line
// not yet ended, held back so that the line reaches the file in a single write.
struct LogFile {
    const char* name;
    int level;
    PlatformFile file;
    std::string pending;
};

LogFile log_files[] = {
    {"logfile.txt", LOG_FILE, PLATFORM_NO_FILE, {}},   // this run, emptied at start unless shared
    {"errfile.txt", LOG_ERROR, PLATFORM_NO_FILE, {}},  // appended to
    {"dumpfile.txt", LOG_DUMP, PLATFORM_NO_FILE, {}},  // appended to
};
LogFile& run_log = log_files[0];

bool console_on = true;
thread_local bool thread_quiet = false;
thread_local bool thread_console = true;
bool files_on = true;

constexpr size_t FORMAT_BUFFER_SIZE = 1024;

// Adds text to the file's unfinished line and writes every line now complete in one write.
void write_lines(LogFile* f, const std::string& text) {
    f->pending += text;
    const size_t last_end = f->pending.rfind('\n');
    if (last_end == std::string::npos) return;
    platform_write(f->file, f->pending.data(), last_end + 1);
    f->pending.erase(0, last_end + 1);
}

void open_for_appending(LogFile* f) {
    if (f->file != PLATFORM_NO_FILE) return;
    f->file = platform_open_append(f->name);
    f->pending.clear();
}

// Opens the files not yet open. Every engine holds a shared lock on the run log while it has
// the file open. At a fresh run, an engine that can take the lock exclusively is alone and
// empties the file; one that cannot leaves the lines of the others in place. The shared lock
// is held before the first write, so an emptying by an engine starting at the same moment
// can only come before this one's lines.
void open_files(bool fresh_run) {
    for (LogFile& f : log_files) open_for_appending(&f);
    if (run_log.file == PLATFORM_NO_FILE) return;
    if (fresh_run && platform_try_lock_exclusive(run_log.file)) {
        const bool emptied = platform_truncate(run_log.file);
        (void)emptied;  // not emptied: the new lines follow the old ones
    }
    platform_lock_shared(run_log.file);
}

// The message as text; empty when it cannot be formatted.
std::string format_message(const char* format, va_list args) {
    char buffer[FORMAT_BUFFER_SIZE];
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (length < 0) return {};
    if (size_t(length) < sizeof buffer) return std::string(buffer, size_t(length));
    std::string text(size_t(length), '\0');
    va_copy(copy, args);
    std::vsnprintf(text.data(), text.size() + 1, format, copy);
    va_end(copy);
    return text;
}

}  // namespace

void log_open_files() {
    if (files_on) open_files(true);
}

void log_close_files() {
    for (LogFile& f : log_files) {
        if (f.file == PLATFORM_NO_FILE) continue;
        platform_write(f.file, f.pending.data(), f.pending.size());
        f.pending.clear();
        platform_close(f.file);  // releases the lock on the run log
        f.file = PLATFORM_NO_FILE;
    }
}

void log_set_files(bool on) {
    if (on == files_on) return;
    files_on = on;
    if (on)
        open_files(false);
    else
        log_close_files();
}

void log_set_console(bool on) { console_on = on; }

void log_set_thread_console(bool on) { thread_console = on; }

void log_quiet_thread() { thread_quiet = true; }

bool log_thread_is_quiet() { return thread_quiet; }

void log_printf(int level, const char* format, ...) {
    if (thread_quiet) return;
    const bool to_console = (level & LOG_CONSOLE) && console_on && thread_console;
    bool to_files = false;
    for (const LogFile& f : log_files) to_files = to_files || ((level & f.level) && f.file != PLATFORM_NO_FILE);
    if (!to_console && !to_files) return;
    va_list args;
    va_start(args, format);
    const std::string text = format_message(format, args);
    va_end(args);
    if (to_console) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    for (LogFile& f : log_files)
        if ((level & f.level) && f.file != PLATFORM_NO_FILE) write_lines(&f, text);
}
