#include "board/draw.h"

#include "board/keys.h"
#include "board/makemove.h"

namespace {
constexpr int FIFTY_MOVE_PLIES = 100;
}

bool is_draw_by_rule(const Position* pos) {
    if (pos->fifty >= FIFTY_MOVE_PLIES) return true;
    // Same side to move only; never further back than the last irreversible move, nor below
    // the start of the history (which a shifted history can bring within the window).
    int stop = pos->key_count - pos->fifty;
    if (stop < 0) stop = 0;
    for (int i = pos->key_count - 4; i >= stop; i -= 2)
        if (pos->key_history[i] == pos->key) return true;
    return false;
}

bool key_repeats(const Position* pos, uint64_t key) {
    int stop = pos->key_count - pos->fifty;
    if (stop < 0) stop = 0;  // a shortened history holds nothing older
    for (int i = pos->key_count - 3; i >= stop; i -= 2)
        if (pos->key_history[i] == key) return true;
    return false;
}

bool move_repeats(const Position* pos, Move m) {
    if (move_captured(m) != 0 || (m & MOVE_CASTLE)) return false;
    if (pos->fifty <= 2 || move_piece(m) == PAWN) return false;
    if (pos->fifty >= FIFTY_MOVE_PLIES - 1) return true;
    int us = pos->side;
    int type = move_piece(m);
    uint64_t key = pos->key ^ piece_key[us][type][move_from(m)] ^ piece_key[us][type][move_to(m)] ^ side_key;
    return key_repeats(pos, key);
}

bool null_move_repeats(const Position* pos) {
    if (pos->fifty < 3) return false;
    if (pos->fifty >= FIFTY_MOVE_PLIES - 1) return true;
    return key_repeats(pos, pos->key ^ side_key);
}

void play_game_move(Position* pos, Move move) {
    UndoRecord undo;
    make_move(pos, &undo, move);
    if (pos->fifty == 0) {
        // An irreversible move: no earlier position can repeat.
        pos->key_count = 0;
        pos->key_history[0] = pos->key;
    }
}
