// The staged move picker: every search node draws its moves one at a time, best first,
// generating each class of moves only when the previous one is used up.
#pragma once

#include "board/types.h"

// The store of losing captures fills the top of a list, items[bad_index .. BAD_STORE_TOP - 1]:
// bad_index BAD_STORE_TOP is an empty store.
constexpr int BAD_STORE_TOP = MOVE_LIST_CAPACITY - 1;

// The stages of the picker: each hands out one class of moves.
enum Stage : int32_t {
    STAGE_SEQUENCE_START,  // the slot before a sequence's first stage: nothing handed out yet
    STAGE_EVASIONS,        // every evasion of a check
    STAGE_HASH,            // the stored move
    STAGE_CAPTURES,        // every capture and promotion
    STAGE_GOOD_CAPTURES,   // captures that do not lose material; the others go to the store
    STAGE_QS_CAPTURES,     // quiescence captures: those that do not lose material
    STAGE_BAD_CAPTURES,    // the store of losing captures
    STAGE_KILLERS,
    STAGE_QUIETS,          // the other quiet moves, by history
    STAGE_QS_CHECKS,       // quiet checks that do not lose material
    STAGE_CHECKS,          // every quiet check
    STAGE_GAIN_QUIETS,     // quiet moves whose gain may lift the node to its bound
    STAGE_END,             // the sequence is used up
};

// The stage sequences, one after the other, each opening with STAGE_SEQUENCE_START and closing
// with STAGE_END. A list's stage is an index into this table.
inline constexpr Stage stage_table[] = {
    // side to move in check
    STAGE_SEQUENCE_START, STAGE_EVASIONS, STAGE_END,
    // the main search: hash, good captures, killers, quiets, bad captures
    STAGE_SEQUENCE_START, STAGE_HASH, STAGE_GOOD_CAPTURES, STAGE_KILLERS, STAGE_QUIETS, STAGE_BAD_CAPTURES,
    STAGE_END,
    // quiescence on the principal variation near the horizon: hash, all captures, quiet checks,
    // gain quiets
    STAGE_SEQUENCE_START, STAGE_HASH, STAGE_CAPTURES, STAGE_CHECKS, STAGE_GAIN_QUIETS, STAGE_END,
    // quiescence: hash, quiescence captures
    STAGE_SEQUENCE_START, STAGE_HASH, STAGE_QS_CAPTURES, STAGE_END,
    // quiescence near the horizon: hash, quiescence captures, quiescence checks
    STAGE_SEQUENCE_START, STAGE_HASH, STAGE_QS_CAPTURES, STAGE_QS_CHECKS, STAGE_END,
    // quiescence on the principal variation: hash, quiescence captures
    STAGE_SEQUENCE_START, STAGE_HASH, STAGE_QS_CAPTURES, STAGE_END,
};
constexpr int STAGE_TABLE_SIZE = int(sizeof stage_table / sizeof stage_table[0]);

// The index in stage_table of the n-th sequence's start (n from 0).
constexpr int sequence_start(int n) {
    for (int i = 0; i < STAGE_TABLE_SIZE; i++)
        if (stage_table[i] == STAGE_SEQUENCE_START && n-- == 0) return i;
    return STAGE_TABLE_SIZE;
}

// The sequences, in the order of stage_table.
constexpr int SEQ_EVASIONS = sequence_start(0);
constexpr int SEQ_MAIN = sequence_start(1);
constexpr int SEQ_QS_PV_CHECKS = sequence_start(2);
constexpr int SEQ_QS = sequence_start(3);
constexpr int SEQ_QS_CHECKS = sequence_start(4);
constexpr int SEQ_QS_PV = sequence_start(5);

// Ordering scores of the hash move, the killers, and of an evasion that captures without
// losing material (added to its MVV/LVA score).
constexpr int SCORE_HASH_MOVE = 97500;
constexpr int SCORE_KILLER1 = 32504;
constexpr int SCORE_KILLER2 = 32502;
constexpr int SCORE_GOOD_CAPTURE_EVASION = 65000;

// The stage the list is in, that is, the stage that handed out the last move.
inline Stage stage_code(const MoveList* list) {
    return list->stage >= 0 && list->stage < STAGE_TABLE_SIZE ? stage_table[list->stage] : STAGE_END;
}

// The next accepted move of the list's sequence, or null when the sequence is used up (and on
// every later call). The list is set up by the caller: stage at a sequence start, cursor and
// count 0, hash move, killers, node score, depth, side, pinned pieces and the move-ordering
// data of the searching thread.
MoveItem* next_move(const Position* pos, MoveList* list);

// 6 x captured type + promotion type - moving type, for every item.
void score_mvv_lva(MoveList* list);
// The history entry of the list's side, moving type and destination, for every item.
void score_history(MoveList* list);
// Selects the best-scored item from cursor on (the earliest on ties), swaps it to cursor and
// hands it out; null when none is left.
MoveItem* pick_best(MoveList* list);
// Root ordering: hash move 97500, captures and promotions MVV/LVA + 32500, quiet moves 0.
void score_root(MoveList* list);


// True if a capture or promotion does not lose material: under-promotions never qualify;
// captures of an equal or larger piece, and promoting captures, qualify without exchange
// evaluation.
bool is_good_capture(const Position* pos, Move move);
