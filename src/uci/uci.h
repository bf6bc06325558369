// The UCI command loop, "uci", "position" and the start-up and exit of the engine; the options
// and "setoption" are uci/options.h.
#pragma once

#include "board/types.h"
#include "engine/engine.h"
#include "uci/input.h"
#include "uci/options.h"

// The engine's version, as "id name" and the banner give it (the file VERSION, through the build).
extern const char* const ENGINE_VERSION;
constexpr int LINE_BUFFER_SIZE = 65536;  // a line holds at most 65535 characters
constexpr int MOVE_TOKEN_SIZE = 16;      // a move token holds at most 15 characters

// The UCI front end: the engine it drives and the game's position.
struct UciSession {
    // An engine of the given options (by default the table's defaults, option_defaults) at the
    // start position. The fixed tables must have been built (build_static_tables).
    UciSession();
    explicit UciSession(const EngineOptions& options);

    Engine engine;
    Position position;
    // Set when "quit" is read, also while a search runs: the search unwinds without a "bestmove"
    // and the engine then ends. (The end of input during a search lets it answer first:
    // uci/search_input.h.)
    bool quit_requested = false;
};

// What the engine does for itself before its session starts: the console unbuffered, the log
// files opened, the greeting, the fixed tables built.
void engine_startup();
// Reads and runs command lines until "quit" or the end of input, then ends the engine.
[[noreturn]] void command_loop(UciSession& session);
// Ends the engine: the session's helper threads first, then the log files and the tablebases.
[[noreturn]] void engine_exit(UciSession& session);
// Handles "position" for the session (text: the words after "position"): sets its position.
void position_command(UciSession& session, const char* text);
// The engine's test of a FEN (read_position of movegen/legal.h: read_fen, and no king the side
// to move could take) that reports a refusal as "info string <reason>" on the console and the
// log file, as "position fen" does and the tools do; returns whether the position was accepted
// (a refused one leaves pos as it was).
bool read_fen_reported(Position* pos, const char* text, bool chess960 = false);

// Handles one command line (its line end removed) for the session. Returns 0 when the engine is
// to end ("quit", or a "quit" read during the search that the line started), else 1.
int run_command(UciSession& session, const char* line);
// True when the first word of text is the name of a command run_command knows ("go", "genfens",
// ...), as a whole word: "go" is one, "gone" and "uciok" are not.
bool is_command_name(const char* text);

// The fixed tables every engine of the process reads, in the order they depend on each other:
// board, reduction and evaluation tables, the board dump; nothing allocated. Built once at
// start-up, before any engine; the tools and the tests build them too.
void build_static_tables();

// Plays the whitespace-separated moves of text on pos, stopping at the first illegal one.
void play_move_list(Position* pos, const char* text);
