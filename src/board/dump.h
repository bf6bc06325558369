// The diagnostic board dump on the dump file. Its full text (the board, the FEN, the last move,
// the state, the evaluation and the keys) is made above the evaluation, by the command layer,
// which installs its writer at start-up (uci/dump.h); the layers below call dump_board where
// something went wrong.
#pragma once

#include "board/types.h"

// Bytes of the dump text, its terminating zero included; a longer text is cut there.
constexpr int DUMP_TEXT_SIZE = 1024;

// The dump text of a position, held by the caller: dump_text(pos).text (uci/dump.h).
struct DumpText {
    char text[DUMP_TEXT_SIZE];
};

// Makes the dump text of a position.
using DumpTextWriter = DumpText (*)(const Position* pos);

// Installs the writer of the dump text; nullptr (the start) writes the FEN line alone.
void set_dump_text_writer(DumpTextWriter writer);
// Writes the dump text of pos on the dump file; on a silenced thread (log_quiet_thread) nothing,
// and no text is made.
void dump_board(const Position* pos);
// Bytes of a key's text, "0x" and sixteen hex digits, with its terminating zero.
constexpr int KEY_TEXT_SIZE = 19;

// A key's text held by the caller: key_hex(key).text.
struct KeyText {
    char text[KEY_TEXT_SIZE];
};

// A key as "0x" and sixteen upper-case hex digits. Nothing is shared between calls.
KeyText key_hex(uint64_t key);
