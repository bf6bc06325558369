// The diagnostic board dump on the dump file. Its full text (the board, the FEN, the last move,
// the state, the evaluation and the keys) is made above the evaluation, by the command layer,
// which installs its writer at start-up (uci/dump.h); the layers below call dump_board where
// something went wrong.
#pragma once

#include "board/types.h"

// Makes the dump text of a position; the text lives until the next call.
using DumpTextWriter = const char* (*)(const Position* pos);

// Installs the writer of the dump text; nullptr (the start) writes the FEN line alone.
void set_dump_text_writer(DumpTextWriter writer);
// Writes the dump text of pos on the dump file; on a silenced thread (log_quiet_thread) nothing,
// and no text is made.
void dump_board(const Position* pos);
// A key as "0x" and sixteen upper-case hex digits; the calling thread's buffer, overwritten by its next call.
const char* key_hex(uint64_t key);
