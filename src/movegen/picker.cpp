#include "movegen/picker.h"

#include "board/dump.h"
#include "movegen/attacks.h"
#include "movegen/evasions.h"
#include "movegen/generate.h"
#include "movegen/legal.h"
#include "movegen/ordering.h"
#include "movegen/quietchecks.h"
#include "movegen/see.h"
#include "movegen/validity.h"
#include "util/log.h"

namespace {

constexpr int GAIN_MARGIN_LIMIT = 150;

int mvv_lva(Move m) { return 6 * move_captured(m) + move_promoted(m) - move_piece(m); }

int history_score(const MoveList* list, Move m) { return list->ordering->history[list->side & 1][stat_index(m)]; }

void score_evasions(const Position* pos, MoveList* list) {
    for (int i = 0; i < list->count; i++) {
        MoveItem* it = &list->items[i];
        Move m = it->move;
        if (list->depth > 0) {
            if (m == list->hash_move) {
                it->score = SCORE_HASH_MOVE;
            } else if (move_is_tactical(m)) {
                int base = mvv_lva(m);
                it->score = is_good_capture(pos, m) ? base + SCORE_GOOD_CAPTURE_EVASION : base - SCORE_INF;
            } else if (m == list->killer1) {
                it->score = SCORE_KILLER1;
            } else if (m == list->killer2) {
                it->score = SCORE_KILLER2;
            } else {
                it->score = history_score(list, m);
            }
        } else {
            it->score = move_is_tactical(m) ? mvv_lva(m) + SCORE_INF : history_score(list, m);
        }
    }
}

// The report on the dump file of a stored move that is not a legal move here. Kept out of
// next_move: its text buffers would make every call of the picker set up an aligned frame.
[[gnu::cold, gnu::noinline]] void report_invalid_hash_move(const Position* pos, Move m,
                                                            const StoredLockReader& reader) {
    if (log_thread_is_quiet()) return;  // a helper thread of the search reports nothing
    log_printf(LOG_DUMP, "trans move failed = %s\n", move_text(m).text);
    log_printf(LOG_DUMP, "from = %d, to = %d, pc = %d, capt = %d, prom = %d\n", move_from(m), move_to(m),
               move_piece(m), move_captured(m), move_promoted(m));
    uint32_t lock;
    const bool stored = reader.read && reader.read(reader.table, pos->key, &lock);
    log_printf(LOG_DUMP, "hashlock = %s, transhashlock = %s\n", key_hex(pos->key >> 32).text,
               stored ? key_hex(lock).text : "none");
    dump_board(pos);
}

// Runs the preparation of a stage; returns false for the stages that end the sequence.
bool prepare_stage(const Position* pos, MoveList* list, Stage code) {
    switch (code) {
    case STAGE_EVASIONS:
        gen_evasions(pos, list);
        score_evasions(pos, list);
        return true;
    case STAGE_HASH:
        list->count = 0;
        if (list->hash_move != 0) {
            list->items[0].move = list->hash_move;
            list->items[0].score = SCORE_HASH_MOVE;
            list->count = 1;
        }
        return true;
    case STAGE_GOOD_CAPTURES:
        list->bad_index = BAD_STORE_TOP;  // the store of losing captures starts empty
        [[fallthrough]];
    case STAGE_CAPTURES:
    case STAGE_QS_CAPTURES:
        gen_captures(pos, list);
        score_mvv_lva(list);
        return true;
    case STAGE_BAD_CAPTURES:
        if (list->bad_index < 0 || list->bad_index > BAD_STORE_TOP) list->bad_index = BAD_STORE_TOP;
        list->count = BAD_STORE_TOP;
        list->cursor = list->bad_index;
        return true;
    case STAGE_KILLERS:
        list->count = 0;
        if (list->killer1 != 0) list->items[list->count++] = {list->killer1, SCORE_KILLER1};
        if (list->killer2 != 0) list->items[list->count++] = {list->killer2, SCORE_KILLER2};
        return true;
    case STAGE_QUIETS:
        gen_quiets(pos, list);
        score_history(list);
        return true;
    case STAGE_QS_CHECKS:
    case STAGE_CHECKS:
        gen_quiet_checks(pos, list);
        score_history(list);
        return true;
    case STAGE_GAIN_QUIETS: {
        int ply = pos->ply < 0 ? 0 : (pos->ply >= MAX_PLY ? MAX_PLY - 1 : pos->ply);
        int margin = list->node_score - list->ordering->static_eval[ply];
        if (margin <= GAIN_MARGIN_LIMIT) {
            gen_quiets_above(pos, list, list->ordering->gain[pos->side & 1], margin);
            score_history(list);
        } else {
            list->count = 0;
        }
        return true;
    }
    default:
        return false;
    }
}

// The acceptance rule of the stage for a move just selected. May move a bad capture to the
// store or clear the hash move (stage rules).
bool accept(const Position* pos, MoveList* list, Stage code, MoveItem* item) {
    Move m = item->move;
    switch (code) {
    case STAGE_EVASIONS:
        return true;
    case STAGE_HASH:
        if (!is_move_valid(pos, m, list->pinned)) {
            report_invalid_hash_move(pos, m, list->ordering ? list->ordering->stored_lock : StoredLockReader{});
            return false;
        }
        if (list->depth > 0 || move_is_tactical(m)) return true;
        // A quiet hash move is not searched below the horizon; a later stage may still
        // offer it (as a check).
        list->hash_move = 0;
        return false;
    case STAGE_CAPTURES:
    case STAGE_CHECKS:
        return m != list->hash_move && is_legal(pos, m, list->pinned);
    case STAGE_GOOD_CAPTURES:
        if (m == list->hash_move) return false;
        if (is_good_capture(pos, m)) return is_legal(pos, m, list->pinned);
        if (list->bad_index > 0) list->items[--list->bad_index] = *item;
        return false;
    case STAGE_QS_CAPTURES:
        return m != list->hash_move && is_good_capture(pos, m) && is_legal(pos, m, list->pinned);
    case STAGE_BAD_CAPTURES:
        return is_legal(pos, m, list->pinned);
    case STAGE_KILLERS:
        return m != list->hash_move && is_move_valid(pos, m, list->pinned);
    case STAGE_QUIETS:
        return m != list->hash_move && m != list->killer1 && m != list->killer2 &&
               is_legal(pos, m, list->pinned);
    case STAGE_QS_CHECKS:
        return see(pos, m) >= 0 && m != list->hash_move && is_legal(pos, m, list->pinned);
    case STAGE_GAIN_QUIETS:
        return m != list->hash_move && !gives_check(pos, m, discovered_candidates(pos, pos->side)) &&
               is_legal(pos, m, list->pinned);
    default:
        return false;
    }
}

}  // namespace


bool is_good_capture(const Position* pos, Move m) {
    int promoted = move_promoted(m);
    if (promoted != 0 && promoted != QUEEN) return false;
    int captured = move_captured(m);
    if (captured != 0 && (promoted != 0 || captured >= move_piece(m))) return true;
    return see(pos, m) >= 0;
}

// The two scoring loops run once per stage and are vectorised; they are kept out of
// next_move, which would otherwise align its stack frame for vector registers at every move.
[[gnu::noinline]] void score_mvv_lva(MoveList* list) {
    for (int i = 0; i < list->count; i++) list->items[i].score = mvv_lva(list->items[i].move);
}

[[gnu::noinline]] void score_history(MoveList* list) {
    const int32_t* row = list->ordering->history[list->side & 1];
    for (int i = 0; i < list->count; i++) list->items[i].score = row[stat_index(list->items[i].move)];
}

MoveItem* pick_best(MoveList* list) {
    if (list->cursor < 0) list->cursor = 0;
    int count = list->count > MOVE_LIST_CAPACITY ? MOVE_LIST_CAPACITY : list->count;
    if (list->cursor >= count) return nullptr;
    // The first of the highest-scored moves.
    int best = list->cursor;
    // The picker's hottest loop: unrolled, it spends fewer instructions on the loop's own
    // bookkeeping; the moves are still compared one by one in order.
#pragma GCC unroll 4
    for (int i = list->cursor + 1; i < count; i++)
        if (list->items[i].score > list->items[best].score) best = i;
    MoveItem* slot = &list->items[list->cursor];
    MoveItem chosen = list->items[best];
    list->items[best] = *slot;
    *slot = chosen;
    list->cursor++;
    return slot;
}

void score_root(MoveList* list) {
    for (int i = 0; i < list->count; i++) {
        MoveItem* it = &list->items[i];
        if (it->move == list->hash_move) {
            it->score = SCORE_HASH_MOVE;
        } else if (move_is_tactical(it->move)) {
            it->score = mvv_lva(it->move) + SCORE_INF;
        } else {
            it->score = 0;
        }
    }
}

MoveItem* next_move(const Position* pos, MoveList* list) {
    for (;;) {
        while (MoveItem* item = pick_best(list)) {
            if (accept(pos, list, stage_code(list), item)) return item;
        }
        // The stage is used up. An ended sequence stays ended.
        Stage code = stage_code(list);
        if (code == STAGE_END || list->stage < 0 || list->stage >= STAGE_TABLE_SIZE - 1) {
            list->cursor = list->count = 0;
            return nullptr;
        }
        list->stage++;
        list->cursor = 0;
        if (!prepare_stage(pos, list, stage_code(list))) {
            list->cursor = list->count = 0;
            return nullptr;
        }
    }
}
