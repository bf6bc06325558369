// The UCI command loop, options, "position" and "setoption".
#pragma once

#include "board/types.h"
#include "uci/input.h"

struct EngineOptions {
    int32_t own_book;
    int32_t book_move_limit;
    int32_t time_buffer;
    int32_t contempt;
    int32_t multi_pv;  // principal variations a search shows, 1..MAX_MULTI_PV (search/thread.h)
    int32_t chess960 = 0;  // UCI_Chess960: positions set up by the Chess960 rules, castling as king takes rook
};

extern EngineOptions* options;  // the command loop's instance
extern Position game_position;

// Set when "quit" (or the end of input) is read while a search runs: the search unwinds
// without a "bestmove" and the engine then ends.
extern int quit_requested;

constexpr const char* ENGINE_VERSION = "1.2";
constexpr int LINE_BUFFER_SIZE = 65536;  // a line holds at most 65535 characters
constexpr int MOVE_TOKEN_SIZE = 16;      // a move token holds at most 15 characters

void engine_startup();
[[noreturn]] void command_loop();
[[noreturn]] void engine_exit();
void position_command(Position* pos, const char* text);
// read_fen that reports a refusal as "info string <reason>" on the console and the log file, as
// "position fen" does; returns whether the position was accepted (a refused one leaves pos as it was).
bool read_fen_reported(Position* pos, const char* text, bool chess960 = false);
void setoption_command(const char* text);

// Handles one command line (its line end removed). Returns 0 when the engine is to end
// ("quit", or a "quit" read during the search that the line started), else 1.
int run_command(const char* line);
// True when the first word of text is the name of a command run_command knows ("go", "genfens",
// ...), as a whole word: "go" is one, "gone" and "uciok" are not.
bool is_command_name(const char* text);

// Pieces of the start-up sequence, also used by the tools and the tests.
void set_option_defaults();
void build_static_tables();   // board, reduction and evaluation tables, the board dump; nothing allocated
void build_startup_tables();  // the same, then the default book and the hash tables

// Plays the whitespace-separated moves of text on pos, stopping at the first illegal one.
void play_move_list(Position* pos, const char* text);
