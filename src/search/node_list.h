// Setting up a search node's move list for the staged picker, taking its moves in turn, and
// reading a stored move.
#pragma once

#include "board/types.h"
#include "movegen/attacks.h"
#include "movegen/picker.h"
#include "search/move_step.h"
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

// A move of a full-width node's loop, as next_node_move gives it.
struct NodeMove {
    Move move;
    int number;    // 1 for the node's first move
    bool repeats;  // it repeats a position: a draw, whose score is given, and nothing to search
    bool check;    // it gives check (unless it repeats)
    int depth;     // the depth it is searched to, unless it repeats: one less than the node's, the
                   // node's own for the singular first move
};

// Takes the next move of list into *next (zeroed before the first), with candidates the side to
// move's discovered-check candidates and singular the node's singular extension; false at the
// end. A repeating move's score is put in *score and child is emptied (repeats_as_draw).
[[gnu::always_inline]] inline bool next_node_move(SearchThread* t, MoveList* list, Bitboard candidates,
                                                  bool singular, int depth, NodeMove* next, int* score,
                                                  PvLine* child) {
    const MoveItem* item = next_move(&t->pos, list);
    if (!item) return false;
    next->move = item->move;
    next->number++;
    next->repeats = repeats_as_draw(t, next->move, score, child);
    if (!next->repeats) {
        next->check = gives_check(&t->pos, next->move, candidates);
        next->depth = (singular && next->number == 1) ? depth : depth - 1;
    }
    return true;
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
