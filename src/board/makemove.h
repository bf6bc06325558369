// Making and taking back moves (and null moves) with incremental updates of every field.
#pragma once

#include "board/move_change.h"
#include "board/types.h"

void make_move(Position* pos, UndoRecord* undo, Move move);
// The same move, also reporting in *change every man it took off, put down or moved (the
// learned evaluation's accumulators follow the board through it). The board it leaves is the
// same as make_move's.
void make_move(Position* pos, UndoRecord* undo, Move move, MoveChange* change);
void unmake_move(Position* pos, UndoRecord* undo);

struct NullUndo {
    int32_t ep;
    int32_t fifty;
    Move last_move;
};
void make_null_move(Position* pos, NullUndo* undo);
void unmake_null_move(Position* pos, const NullUndo* undo);

// Appends the current key to the key history. When the history is full it is shifted so
// that the most recent entries (at least the last 100) are kept.
void push_key_history(Position* pos);

// Keys kept when a full history is shifted down. More than the 100 half-moves that repetition
// detection can look back, and more than the deepest search line (127 plies), so a line that
// shifted the history can be taken back to its root without running below the start.
constexpr int KEY_HISTORY_KEEP = 150;
static_assert(KEY_HISTORY_KEEP > 128 && KEY_HISTORY_KEEP < KEY_HISTORY_SIZE);
