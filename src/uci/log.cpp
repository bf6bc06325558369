/*
 * Sends each formatted message to every destination whose bit is set in its level, skipping a
 * closed file or a silenced console.
 */
#include "uci/log.h"

#include <cstdarg>
#include <cstdio>
#include <initializer_list>

namespace {

FILE* log_file = nullptr;   // "logfile.txt", emptied at every start
FILE* err_file = nullptr;   // "errfile.txt", appended to
FILE* dump_file = nullptr;  // "dumpfile.txt", appended to
int console_on = 1;

void write_to(FILE* f, const char* format, va_list args) {
    // vfprintf uses up the list it is given, and log_printf may pass the same one to several
    // destinations, so each write works on a copy.
    va_list copy;
    va_copy(copy, args);
    std::vfprintf(f, format, copy);
    va_end(copy);
    std::fflush(f);
}

}  // namespace

void log_open_files() {
    // A file that cannot be opened stays null, and log_printf then passes over it.
    log_file = std::fopen("logfile.txt", "w");
    err_file = std::fopen("errfile.txt", "a+");
    dump_file = std::fopen("dumpfile.txt", "a+");
}

void log_close_files() {
    // Going through the addresses lets each pointer be cleared, so later messages or a second
    // close skip it.
    for (FILE** f : {&log_file, &err_file, &dump_file}) {
        if (*f) std::fclose(*f);
        *f = nullptr;
    }
}

void log_set_console(int on) { console_on = on ? 1 : 0; }

void log_printf(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    if ((level & LOG_CONSOLE) && console_on) write_to(stdout, format, args);
    if ((level & LOG_FILE) && log_file) write_to(log_file, format, args);
    if ((level & LOG_ERROR) && err_file) write_to(err_file, format, args);
    if ((level & LOG_DUMP) && dump_file) write_to(dump_file, format, args);
    va_end(args);
}
