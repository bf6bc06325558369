// Levelled output: every message goes to the console and/or the three text files.
#pragma once

constexpr int LOG_CONSOLE = 1;
constexpr int LOG_FILE = 2;
constexpr int LOG_ERROR = 4;
constexpr int LOG_DUMP = 8;

void log_open_files();
void log_close_files();
// Console output on (1) or off (0); the files are unaffected. Tools that run the search
// without a controlling program turn the console off around it.
void log_set_console(int on);
void log_printf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
