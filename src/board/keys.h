// Position-key tables: the Polyglot Random64 numbers arranged by piece, castling, en passant and side.
#pragma once

#include "board/types.h"

extern const uint64_t polyglot_random64[781];

extern uint64_t piece_key[2][8][64];  // [colour][type][square], rows 0 and 7 zero
extern uint64_t castle_key[16];
extern uint64_t ep_key[8];
constexpr uint64_t side_key = 0xF8D626AAAF278509ULL;

// Fills the arranged tables from polyglot_random64; called by init_tables.
void init_keys();

// The key of the position after move m, for fetching table memory ahead of the move: exact for
// every move but a castling, an en passant capture and a double push that gives an en passant
// square, where it may differ (a wasted fetch, never a wrong result).
inline uint64_t key_after_move(const Position* pos, Move m) {
    const int us = pos->side;
    const int from = move_from(m);
    const int to = move_to(m);
    const int piece = move_piece(m);
    const int promoted = move_promoted(m);
    const int captured = move_captured(m);
    uint64_t key = pos->key ^ side_key ^ piece_key[us][piece][from] ^
                   piece_key[us][promoted ? promoted : piece][to] ^
                   castle_key[(pos->castle ^ (pos->castling.keep[from] & pos->castling.keep[to] & pos->castle)) & 15];
    if (captured) key ^= piece_key[us ^ 1][captured][to];
    if (pos->ep != -1) key ^= ep_key[pos->ep & 7];
    return key;
}

// The key of the position after a null move (the other side to move, no en passant square).
inline uint64_t key_after_null_move(const Position* pos) {
    uint64_t key = pos->key ^ side_key;
    if (pos->ep != -1) key ^= ep_key[pos->ep & 7];
    return key;
}
