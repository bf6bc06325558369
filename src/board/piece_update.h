// Putting a man on a square, taking it off and moving it, with every field that follows the men
// kept in step: the type and colour bitboards, the square array, the king squares, the
// piece-square sums, the position and pawn keys and the material signature. make_move and FEN
// set-up build on these; unmake_move restores the sums, keys and signature from its undo record
// and so uses the board-only forms (board_add, board_remove, board_relocate). None of them touches
// `occupied`: the caller sets it from the colour sets once its changes are done.
#pragma once

#include "board/bitboard.h"
#include "board/keys.h"
#include "board/psq.h"
#include "board/types.h"

// The bitboard of each piece type (index 0 and 7 unused).
constexpr Bitboard Position::*TYPE_BOARD[8] = {
    nullptr, &Position::pawns, &Position::knights, &Position::bishops,
    &Position::rooks, &Position::queens, &Position::kings, nullptr,
};

// Material signature weight of each piece type; kings weigh nothing.
constexpr int SIG_WEIGHT[8] = {0, SIG_PAWN, SIG_KNIGHT, SIG_BISHOP, SIG_ROOK, SIG_QUEEN, 0, 0};

// Board only: a man of colour `color` and kind `type` appears on the empty square sq (a king's
// square is the caller's to set, as for board_relocate).
inline void board_add(Position* pos, int color, int type, int sq) {
    pos->*TYPE_BOARD[type] ^= square_bit[sq];
    pos->colors[color] ^= square_bit[sq];
    pos->board[sq] = type;
}

// Board only: the man on sq leaves it.
inline void board_remove(Position* pos, int color, int type, int sq) {
    pos->*TYPE_BOARD[type] ^= square_bit[sq];
    pos->colors[color] ^= square_bit[sq];
    pos->board[sq] = EMPTY;
}

// Board only: the man on from goes to the empty square to. A king's square is the caller's to
// set (relocate_piece does), so that a move of a runtime type needs no test for the king.
inline void board_relocate(Position* pos, int color, int type, int from, int to) {
    const Bitboard from_to = square_bit[from] | square_bit[to];
    pos->*TYPE_BOARD[type] ^= from_to;
    pos->colors[color] ^= from_to;
    pos->board[to] = type;
    pos->board[from] = EMPTY;
}

// The piece-square sums are 16-bit and wrap like the values added into them.
inline void psq_add(Position* pos, int color, int type, int sq) {
    pos->psq_open[color] = int16_t(pos->psq_open[color] + psq_table[color][type][sq].open);
    pos->psq_end[color] = int16_t(pos->psq_end[color] + psq_table[color][type][sq].end);
}

inline void psq_sub(Position* pos, int color, int type, int sq) {
    pos->psq_open[color] = int16_t(pos->psq_open[color] - psq_table[color][type][sq].open);
    pos->psq_end[color] = int16_t(pos->psq_end[color] - psq_table[color][type][sq].end);
}

// A man moving within its colour: one change to each sum.
inline void psq_move(Position* pos, int color, int type, int from, int to) {
    const PsqEntry& a = psq_table[color][type][from];
    const PsqEntry& b = psq_table[color][type][to];
    pos->psq_open[color] = int16_t(pos->psq_open[color] + (b.open - a.open));
    pos->psq_end[color] = int16_t(pos->psq_end[color] + (b.end - a.end));
}

// Toggles a man's keys: *key is the caller's running position key (make_move stores it once at
// the end); the pawn key follows pawns and kings.
inline void toggle_keys(Position* pos, uint64_t* key, uint64_t keys, int type) {
    *key ^= keys;
    if (type == PAWN || type == KING) pos->pawn_key ^= keys;
}

// A man appears on the empty square sq, with its sums, keys and signature weight.
inline void add_piece(Position* pos, int color, int type, int sq, uint64_t* key) {
    board_add(pos, color, type, sq);
    if (type == KING) pos->king_sq[color] = int16_t(sq);
    psq_add(pos, color, type, sq);
    pos->mat_sig[color] += SIG_WEIGHT[type];
    toggle_keys(pos, key, piece_key[color][type][sq], type);
}

// The man on sq leaves the board, with its sums, keys and signature weight.
inline void remove_piece(Position* pos, int color, int type, int sq, uint64_t* key) {
    board_remove(pos, color, type, sq);
    psq_sub(pos, color, type, sq);
    pos->mat_sig[color] -= SIG_WEIGHT[type];
    toggle_keys(pos, key, piece_key[color][type][sq], type);
}

// The man on from goes to the empty square to, with its sums and keys.
inline void relocate_piece(Position* pos, int color, int type, int from, int to, uint64_t* key) {
    board_relocate(pos, color, type, from, to);
    if (type == KING) pos->king_sq[color] = int16_t(to);
    psq_move(pos, color, type, from, to);
    toggle_keys(pos, key, piece_key[color][type][from] ^ piece_key[color][type][to], type);
}
