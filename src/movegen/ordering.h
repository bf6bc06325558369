// Move-ordering data that outlives a node, written by the search and read by the generators and
// the picker: history and gain by side, move type and destination, the static evaluation of each
// ply, and two killers per ply. Each search thread owns one record; a move list carries a
// pointer to it (MoveList::ordering).
#pragma once

#include "board/types.h"

// Entries of one side's history or gain row: 8 move types by 64 destinations.
constexpr int STAT_ROW_SIZE = 512;

// Where the picker's report of a stored move that is not legal in its position finds the lock of
// the entry the move came from: the reader of the search's table and that table. Without a reader
// the report says "none".
struct StoredLockReader {
    bool (*read)(void* table, uint64_t key, uint32_t* lock) = nullptr;
    void* table = nullptr;
};

struct MoveOrdering {
    StoredLockReader stored_lock;  // set by the search that owns the record; not statistics
    int32_t history[2][STAT_ROW_SIZE];
    int32_t gain[2][STAT_ROW_SIZE];
    int32_t static_eval[MAX_PLY];  // -SCORE_INF: no evaluation at that ply
    Move first_killer[MAX_PLY];
    Move second_killer[MAX_PLY];
};

// Index of a move's statistics entry within its side's row: type * 64 + destination.
inline int stat_index(Move m) { return ((m >> 12) & 7) * 64 + ((m >> 6) & 63); }

// A quiet move that caused a cutoff at depth: raises its history (halving every entry of both
// sides once one reaches the limit) and makes it the first killer of the ply.
void record_cutoff(MoveOrdering* ordering, int side, int ply, Move move, int depth);
// After a quiet move, records how much it changed the static evaluation of the mover.
void gain_update(MoveOrdering* ordering, const Position* pos);
// Clears history, gain, the per-ply evaluations and the killers; the stored-lock reader stays.
void clear_move_ordering(MoveOrdering* ordering);
