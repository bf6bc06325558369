// Setting up a search node's move list for the staged picker.
#pragma once

#include "board/types.h"
#include "movegen/picker.h"
#include "search/stats.h"

// Starts list at the stage sequence stage (SEQ_...) for the node at pos->ply: the stored move,
// the ply's killers, the node's bound (alpha or beta), its depth, the side to move and its
// pinned pieces; no move generated yet.
inline void start_node_list(MoveList* list, const Position* pos, int stage, Move hash_move, int node_score,
                            int depth, Bitboard pinned) {
    list->stage = stage;
    list->hash_move = hash_move;
    list->killer1 = first_killer[pos->ply];
    list->killer2 = second_killer[pos->ply];
    list->node_score = node_score;
    list->aux = pos->ply;
    list->depth = depth;
    list->side = pos->side;
    list->cursor = 0;
    list->count = 0;
    list->bad_index = 255;
    list->pinned = pinned;
}
