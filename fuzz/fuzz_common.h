// Shared set-up of the fuzz targets: the engine's tables built once, small hash tables,
// console output to /dev/null, no log files, and a fresh engine state before every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "board/types.h"
#include "uci/uci.h"

// Builds the tables once (idempotent).
void fuzz_engine_init();

// The UCI session of the fuzz run (made by fuzz_engine_init): its engine has small tables.
UciSession& fuzz_session();

// Start position, option defaults, no book, empty hash tables, no pending flags, no input.
void fuzz_engine_reset();

// Copy of the data as a zero-terminated text.
std::string fuzz_text(const uint8_t* data, size_t size);

// Writes the data to a file of this process's own in /tmp, named after `kind` (one file per
// kind, rewritten at every input; the target removes it when done with the input), and returns
// its path; an empty path when it cannot be written.
std::string fuzz_write_file(const char* kind, const uint8_t* data, size_t size);

// A handful of positions with promotions, castling, en passant, checks and mates nearby.
extern const char* const FUZZ_POSITIONS[];
extern const int FUZZ_POSITION_COUNT;

// Aborts (a fuzz finding) when the incremental keys or the board disagree with the bitboards.
void fuzz_check_position(const Position* pos);

// Runs a short search (depth, node cap) on pos, printing "bestmove" to the console, and aborts
// unless the move played is legal (or there is none).
void fuzz_short_search(Position* pos, int depth);

// Hash sizes and thread counts from fuzz input are capped so that one input cannot take
// gigabytes (every search thread has its own pawn table and evaluation cache).
constexpr int FUZZ_HASH_CAP_MB = 16;
constexpr int FUZZ_THREADS_CAP = 4;

// Whether the fuzz run leaves out a "setoption" text (the part from "name" on, or the whole
// line): a hash size above FUZZ_HASH_CAP_MB, a thread count above FUZZ_THREADS_CAP, or "Log
// Files" turned on, which would write to the disk at every input.
int fuzz_option_left_out(const char* text);
