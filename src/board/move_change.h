// What a move did to the men on the board, man by man: for code that follows the board one man at
// a time (the learned evaluation's accumulators) without knowing how castling, en passant or
// promotion move them. make_move fills it when asked (board/makemove.h).
#pragma once

#include <cstdint>

#include "board/types.h"

// The square of a man that was not on the board before the move (put down) or is not after it
// (taken off).
constexpr int8_t OFF_BOARD = -1;

// One man's change: from a square to a square, either of which may be OFF_BOARD. A castling king
// or rook that stays where it stood has from == to.
struct ManChange {
    int8_t colour;
    int8_t type;  // PAWN..KING
    int8_t from;
    int8_t to;
};

// The men a move changed: the mover (a promoting pawn is taken off and its new piece put down),
// the man it captured, and the castling rook. At most three: a capture that promotes.
constexpr int MOVE_CHANGE_CAPACITY = 3;
struct MoveChange {
    ManChange men[MOVE_CHANGE_CAPACITY];
    int count;
};

// An empty record: what a null move changes.
inline void clear_move_change(MoveChange* change) { change->count = 0; }

// Appends a man's change.
inline void record_man_change(MoveChange* change, int colour, int type, int from, int to) {
    change->men[change->count++] = ManChange{int8_t(colour), int8_t(type), int8_t(from), int8_t(to)};
}
