// Command input: whole lines, read by the command loop and, while a search runs, by the
// search's input polls. Standard input is read through the engine's own line buffer, filled
// from the system only when bytes are there (util/platform.h), so a search never waits for a
// line and never depends on how the C library buffers its streams. A tool or a test harness
// may give a stream of its own instead.
#pragma once

#include <cstdio>

// Where commands come from: standard input (descriptor 0 through the engine's buffer), unless
// a tool or a test harness points it at a stream of its own (a line or its end is then always
// waiting), or at nothing (no input ever).
extern FILE* command_input;

// Outcomes of reading one line.
constexpr int LINE_END_OF_INPUT = 0;  // the input ended (or failed) before any character
constexpr int LINE_READ = 1;
constexpr int LINE_TRUNCATED = 2;     // characters beyond the buffer were dropped
constexpr int LINE_NOT_READY = 3;     // no whole line has arrived yet (take_waiting_line only)

// Bytes the engine's buffer holds: enough for any command a search acts on. A longer line
// arriving during a search is acted on by its start; the rest of it is dropped.
constexpr int INPUT_BUFFER_SIZE = 4096;

// Reads one line from in into buf (size bytes, at least 2) without its line end ("\n" or
// "\r\n"). Characters beyond size - 1 are read and dropped up to the line end, so the next
// call starts on the next line. Returns LINE_END_OF_INPUT when the input ended before any
// character, LINE_TRUNCATED when characters were dropped, else LINE_READ.
int read_input_line(FILE* in, char* buf, int size);

// The next command line from command_input, waiting for it as long as it takes; the same
// line rules and results as read_input_line. No input at all reads as its end.
int read_command_line(char* buf, int size);

// The next command line if it has arrived whole (or the input has ended), without waiting:
// LINE_NOT_READY when only part of a line, or nothing, is there. A line that fills the whole
// buffer without its end is returned as LINE_TRUNCATED and the rest of it is dropped.
int take_waiting_line(char* buf, int size);

// Number of characters waiting without blocking, the engine's buffer included; 0 when none.
// The end of input and read errors count as waiting, so that the next read meets them.
int input_available();

// Forgets what the buffer holds and any end of input met: descriptor 0 is a new input.
void input_reset();
