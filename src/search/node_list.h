// Setting up a search node's move list for the staged picker, and reading a stored move.
#pragma once

#include "board/types.h"
#include "movegen/picker.h"
#include "search/static_eval.h"
#include "search/thread.h"
#include "search/tt.h"

// Starts list at the stage sequence `sequence` (SEQ_...) for the node of t->pos: the stored
// move, the ply's killers, the node's bound (alpha or beta), its depth, the side to move, its
// pinned pieces and the thread's move-ordering data; no move generated yet.
inline void start_node_list(MoveList* list, const SearchThread* t, int sequence, Move hash_move, int node_score,
                            int depth, Bitboard pinned) {
    const Position* pos = &t->pos;
    list->stage = sequence;
    list->hash_move = hash_move;
    list->killer1 = t->ordering.first_killer[pos->ply];
    list->killer2 = t->ordering.second_killer[pos->ply];
    list->node_score = node_score;
    list->depth = depth;
    list->side = pos->side;
    list->cursor = 0;
    list->count = 0;
    list->bad_index = BAD_STORE_TOP;
    list->pinned = pinned;
    list->ordering = &t->ordering;
}

// What a node takes from its transposition entry before searching: the stored move, the depth
// it was found at, and the node value (a stored bound, the lower one first, else the
// evaluation, which also makes the move depth 0).
struct StoredNode {
    Move hash_move;
    int move_depth;
    int value;
};

inline void read_stored_node(const TransEntry* entry, SearchThread* t, StoredNode* node) {
    node->hash_move = tt_entry_move(entry);
    node->move_depth = entry->move_depth;
    if (entry->lower != -SCORE_INF) {
        node->value = entry->lower;
    } else if (entry->upper != SCORE_INF) {
        node->value = entry->upper;
    } else {
        node->value = static_eval(t);
        node->move_depth = 0;
    }
}
