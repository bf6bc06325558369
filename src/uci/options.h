// The engine's UCI options. One table gives each option's name, type, range, default and what
// puts a new value into effect; the "uci" reply is printed from it and "setoption" is dispatched
// by it. Every option's value is kept in one place, engine_options; a search reads the part it
// needs from the snapshot that "go" takes of it (SearchOptions, search/state.h).
#pragma once

#include <cstdint>
#include <string>

#include "search/state.h"

// Every option's value. The options a search reads are its base (SearchOptions), so that "go"
// copies them into the search's limits in one piece.
struct EngineOptions : SearchOptions {
    int32_t hash_mb;          // Hash: the transposition table's size asked for, in megabytes
    int32_t pawn_hash_mb;     // Pawn Hash: every search thread's pawn table, in megabytes
    int32_t threads;          // Threads: search threads, the main one included
    int32_t time_buffer;      // Time Buffer: milliseconds kept in reserve on the clock
    int32_t contempt;         // Contempt: centipawns a draw is worth less than zero to the engine
    bool log_files;           // Log Files: the three text files are written
    std::string book_file;    // Book File: the Polyglot book
    std::string syzygy_path;  // SyzygyPath: the folders of the Syzygy tables
    std::string eval_file;    // EvalFile: the learned evaluation's net, a file or the built-in one
    bool operator==(const EngineOptions&) const = default;
};

// The options of the engine, as the command loop has set them.
extern EngineOptions engine_options;

// Every option's default value, as the table gives it.
EngineOptions option_defaults();
// Sets engine_options to the defaults (option_defaults), putting none of them into effect: the
// tables, the book and the threads stay as they are (start-up sets them up from the options).
void set_option_defaults();

// Prints the "uci" reply's option lines, one per option of the table, in its order; a tuning
// build then adds the net's parameter set (uci/tune_options.h).
void print_options();

// Handles "setoption" (text: the words after "setoption"): the option whose name the text after
// "name " starts with, compared without regard to case, takes the value after "value " (a check
// option's "true" or "false" also in any case). An unknown name is ignored, and so is a
// line without a value for an option that needs one. A value the option cannot take is answered
// with an "info string" and changes nothing. A tuning build then tries the values of the net's
// parameter set (tune_setoption).
void setoption_command(const char* text);
