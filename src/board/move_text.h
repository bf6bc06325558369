// The text of a move word, as the protocol and the diagnostic files write it.
#pragma once

#include "board/types.h"

// Bytes of the longest move text, "e7e8q", with its terminating zero.
constexpr int MOVE_TEXT_SIZE = 6;

// Writes the long algebraic text of move ("0000" for 0) into text, which holds MOVE_TEXT_SIZE
// bytes, and returns text. Nothing is shared between calls: any thread may call it.
char* move_to_text(Move move, char* text);

// A move's text held by the caller, for use within one expression: move_text(m).text.
struct MoveText {
    char text[MOVE_TEXT_SIZE];
};
inline MoveText move_text(Move move) {
    MoveText t;
    move_to_text(move, t.text);
    return t;
}
