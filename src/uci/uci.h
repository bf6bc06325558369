// The UCI command loop, options, "position" and "setoption".
#pragma once

#include "board/types.h"

struct EngineOptions {
    int32_t own_book;
    int32_t book_move_limit;
    int32_t time_buffer;
    int32_t contempt;
};

extern EngineOptions* options;  // the command loop's instance
extern int isready_pending;
extern Position game_position;

constexpr const char* ENGINE_VERSION = "1.2";

void engine_startup();
[[noreturn]] void command_loop();
[[noreturn]] void engine_exit();
void position_command(Position* pos, const char* text);
void setoption_command(const char* text);
