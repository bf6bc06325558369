// The learned evaluation's accumulators, kept along the line the search is on. Each thread owns a
// stack of them, one entry per ply: making a move pushes an entry that records which pieces the
// move took away and put down, and undoing it pops the entry. An entry's accumulators are worked
// out only when a position is evaluated (most nodes never are): from the nearest computed entry
// below it, one recorded change after another, or from scratch when that is cheaper.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "nnue/architecture.h"
#include "nnue/net_file.h"

// Entries a stack holds: every ply of the deepest line the searches and the table's line walk
// make, with room to spare.
constexpr int NNUE_STACK_SIZE = 2 * MAX_PLY + 8;

// A piece as the accumulators see it: colour, type, square.
struct NnuePiece {
    int8_t colour;
    int8_t type;
    int8_t square;
};

// What one move changes on the board: at most two pieces taken away (the mover, a captured man
// or the castling rook) and two put down (the mover or its promotion, the castling rook).
struct NnueChange {
    NnuePiece removed[2];
    NnuePiece added[2];
    int8_t removed_count;
    int8_t added_count;
};

struct NnueEntry {
    alignas(64) int16_t values[2][NNUE_HIDDEN];  // White's view, Black's view
    NnueChange change;                           // from the entry below to this one
    bool computed;
};

struct NnueStack {
    NnueEntry entries[NNUE_STACK_SIZE];
    int top;  // the entry of the position on the board
};

// The stack of a new search: its one entry (the root) not yet computed.
void nnue_reset(NnueStack* stack);
// Before the move is made on pos: records what it changes on a new entry.
void nnue_push_move(NnueStack* stack, const Position* pos, Move move);
// A null move: a new entry that changes nothing.
void nnue_push_null(NnueStack* stack);
// After the move (or null move) is taken back.
inline void nnue_pop(NnueStack* stack) { stack->top--; }

// The net's score of pos, which must be the position of the stack's top entry, in centipawns for
// the side to move; the top entry is computed on the way.
int nnue_evaluate(const NetParameters& net, NnueStack* stack, const Position* pos);

// Computes the top entry's accumulators from scratch.
void nnue_refresh(const NetParameters& net, NnueEntry* entry, const Position* pos);
