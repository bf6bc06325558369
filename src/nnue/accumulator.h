// The learned evaluation's accumulators, kept along the line the search is on. Each thread owns a
// stack of them, one entry per ply: making a move pushes an entry on which make_move reports the
// men the move changed (board/move_change.h), and undoing it pops the entry. An entry's two
// accumulators (one per view) are worked out only when a position is evaluated (most nodes never
// are): each from the nearest computed entry below it, one recorded change after another, or
// afresh when that is cheaper or when the viewer's king moved into another view; afresh means from
// the last accumulator summed in the same view, by the men that differ ("finny table").
#pragma once

#include <cstdint>

#include "board/move_change.h"
#include "board/types.h"
#include "nnue/architecture.h"
#include "nnue/net_file.h"

// Entries a stack holds: every ply of the deepest line the searches and the table's line walk
// make, with room to spare.
constexpr int NNUE_STACK_SIZE = 2 * MAX_PLY + 8;

struct NnueEntry {
    alignas(64) int16_t values[2][NNUE_MAX_HIDDEN];  // White's view, Black's view: the net's hidden size used
    MoveChange change;                               // from the entry below to this one
    bool computed[2];                                // per view
};

// The last accumulator summed afresh in one view (a king bucket and mirror side of one viewer),
// with the men it was summed for: the next refresh in that view starts from it and applies only
// the men that differ.
struct NnueCachedView {
    alignas(64) int16_t values[NNUE_MAX_HIDDEN];
    Bitboard men[2][NNUE_PIECE_TYPES];  // by colour and type, PAWN first
    bool valid;
};

struct NnueStack {
    NnueEntry entries[NNUE_STACK_SIZE];
    int top;  // the entry of the position on the board
    NnueCachedView cache[2][NNUE_MAX_VIEWS];  // by viewer and view slot (nnue_view_slot)
};

// The stack of a new search (or of a new net): its one entry (the root) not yet computed, its
// cached views empty.
void nnue_reset(NnueStack* stack);

// Before a move is made: a new entry, not yet computed, whose change record the caller has
// make_move fill (make_move(pos, undo, move, nnue_push(stack))).
inline MoveChange* nnue_push(NnueStack* stack) {
    NnueEntry* entry = &stack->entries[++stack->top];
    entry->computed[WHITE] = entry->computed[BLACK] = false;
    return &entry->change;
}

// A null move: a new entry that changes nothing.
inline void nnue_push_null(NnueStack* stack) { clear_move_change(nnue_push(stack)); }

// After the move (or null move) is taken back.
inline void nnue_pop(NnueStack* stack) { stack->top--; }

// Brings both accumulators of the top entry up to date for pos, the position of that entry.
void nnue_update_top(const NetParameters& net, NnueStack* stack, const Position* pos);

// Computes an entry's accumulators from scratch for pos.
void nnue_refresh(const NetParameters& net, NnueEntry* entry, const Position* pos);
