// The UCI command loop, "uci", "position" and the start-up and exit of the engine; the options
// and "setoption" are uci/options.h.
#pragma once

#include "board/types.h"
#include "uci/input.h"
#include "uci/options.h"

extern Position game_position;

// Set when "quit" is read while a search runs: the search unwinds without a "bestmove" and the
// engine then ends. (The end of input during a search lets it answer first: uci/search_input.h.)
extern int quit_requested;

// The engine's version, as "id name" and the banner give it (the file VERSION, through the build).
extern const char* const ENGINE_VERSION;
constexpr int LINE_BUFFER_SIZE = 65536;  // a line holds at most 65535 characters
constexpr int MOVE_TOKEN_SIZE = 16;      // a move token holds at most 15 characters

void engine_startup();
[[noreturn]] void command_loop();
[[noreturn]] void engine_exit();
void position_command(Position* pos, const char* text);
// The engine's test of a FEN (read_position of movegen/legal.h: read_fen, and no king the side
// to move could take) that reports a refusal as "info string <reason>" on the console and the
// log file, as "position fen" does and the tools do; returns whether the position was accepted
// (a refused one leaves pos as it was).
bool read_fen_reported(Position* pos, const char* text, bool chess960 = false);

// Handles one command line (its line end removed). Returns 0 when the engine is to end
// ("quit", or a "quit" read during the search that the line started), else 1.
int run_command(const char* line);
// True when the first word of text is the name of a command run_command knows ("go", "genfens",
// ...), as a whole word: "go" is one, "gone" and "uciok" are not.
bool is_command_name(const char* text);

// Pieces of the start-up sequence (with set_option_defaults, uci/options.h), also used by the
// tools and the tests.
void build_static_tables();   // board, reduction and evaluation tables, the board dump; nothing allocated
void build_startup_tables();  // the same, then the book and the hash tables of engine_options

// Plays the whitespace-separated moves of text on pos, stopping at the first illegal one.
void play_move_list(Position* pos, const char* text);
