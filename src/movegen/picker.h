// The staged move picker: every search node draws its moves one at a time, best first,
// generating each class of moves only when the previous one is used up.
#pragma once

#include "board/types.h"

// Stage codes.
constexpr int STAGE_START = 0;
constexpr int STAGE_EVASIONS = 1;
constexpr int STAGE_HASH = 2;
constexpr int STAGE_CAPTURES = 3;
constexpr int STAGE_GOOD_CAPTURES = 5;
constexpr int STAGE_QS_CAPTURES = 6;
constexpr int STAGE_BAD_CAPTURES = 7;
constexpr int STAGE_KILLERS = 8;
constexpr int STAGE_QUIETS = 9;
constexpr int STAGE_QS_CHECKS = 11;
constexpr int STAGE_CHECKS = 12;
constexpr int STAGE_GAIN_QUIETS = 13;
constexpr int STAGE_END = 14;

// Start indices of the stage sequences in stage_table.
constexpr int SEQ_EVASIONS = 0;       // side to move in check
constexpr int SEQ_MAIN = 3;           // hash, good captures, killers, quiets, bad captures
constexpr int SEQ_QS_PV_CHECKS = 10;  // hash, all captures, quiet checks, gain quiets
constexpr int SEQ_QS = 16;            // hash, quiescence captures
constexpr int SEQ_QS_CHECKS = 20;     // hash, quiescence captures, quiescence checks
constexpr int SEQ_QS_PV = 25;         // hash, quiescence captures

constexpr int STAGE_TABLE_SIZE = 29;
extern const int stage_table[STAGE_TABLE_SIZE];

// Ordering scores of the hash move and the killers.
constexpr int SCORE_HASH_MOVE = 97500;
constexpr int SCORE_KILLER1 = 32504;
constexpr int SCORE_KILLER2 = 32502;

// Code of the stage the list is in, that is, of the stage that handed out the last move.
inline int stage_code(const MoveList* list) {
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

// Finds the lock of the transposition entry stored under key, for the dump report of a stored
// move that is not legal in its position: true with *lock set, false when there is none.
using StoredLockReader = bool (*)(uint64_t key, uint32_t* lock);
// Installs the reader of the table the stored moves come from (the search does, when it builds
// its tables); without one the report says "none".
void set_stored_lock_reader(StoredLockReader reader);

// 1 if a capture or promotion does not lose material: under-promotions never qualify;
// captures of an equal or larger piece, and promoting captures, qualify without exchange
// evaluation.
int is_good_capture(const Position* pos, Move move);
