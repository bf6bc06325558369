// Diagnostic board dump written to the dump file.
#pragma once

#include "board/types.h"

void dump_board(const Position* pos);
const char* key_hex(uint64_t key);  // static buffer
int is_black_piece(const Position* pos, int sq);

// The text dump_board writes; static buffer, overwritten by the next call.
const char* dump_text(const Position* pos);
