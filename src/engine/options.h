// The values of every option of an engine. The command layer's option table (uci/options.h)
// names them, gives their ranges and defaults, prints them and sets them; an engine
// (engine/engine.h) keeps them and puts them into effect.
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
