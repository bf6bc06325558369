// Attack, check and pin queries over a position. None of them changes the position.
// The queries asked for every node and every move are inline here; the rest live in attacks.cpp.
#pragma once

#include "board/bitboard.h"
#include "board/types.h"

// Squares from which a pawn of side `side` attacks a square of the set.
inline Bitboard pawns_attacking(Bitboard squares, int side) {
    if (side == WHITE) return ((squares & ~FILE_H) >> 7) | ((squares & ~FILE_A) >> 9);
    return ((squares & ~FILE_A) << 7) | ((squares & ~FILE_H) << 9);
}

// True if a piece of side `by` attacks sq; occ is the occupancy used for the slider rays.
inline bool is_attacked(const Position* pos, Bitboard occ, int sq, int by) {
    const Bitboard them = pos->colors[by];
    if (pawn_attacks[sq][by ^ 1] & pos->pawns & them) return true;
    if (knight_attacks[sq] & pos->knights & them) return true;
    if (king_attacks[sq] & pos->kings & them) return true;
    if (bishop_attacks(sq, occ) & (pos->bishops | pos->queens) & them) return true;
    if (rook_attacks(sq, occ) & (pos->rooks | pos->queens) & them) return true;
    return false;
}

// True if the king of the side to move is attacked.
inline bool in_check(const Position* pos) {
    const int us = pos->side;
    return is_attacked(pos, pos->occupied, pos->king_sq[us], us ^ 1);
}

// True if the king of the side to move can step to `to` without being attacked there; the king is
// lifted off its square first, so that it cannot shield the square behind it on a ray.
inline bool king_step_is_safe(const Position* pos, int to) {
    const int us = pos->side;
    return !is_attacked(pos, pos->occupied ^ square_bit[pos->king_sq[us]], to, us ^ 1);
}

// True if a piece pinned to its king on `king` keeps to the pin line when moving from `from` to
// `to` (a move onto the pinning piece's square counts).
inline bool stays_on_pin_line(int from, int to, int king) {
    return direction[from][king] == direction[to][king];
}

// True if the side to move's en-passant capture from `from` to `to` leaves its king out of check:
// both pawns leave their squares, which can open a line to a slider behind either of them.
bool en_passant_keeps_king_safe(const Position* pos, int from, int to);

// The full legality test of is_legal, for the moves that need one: castling, en passant, king
// moves and moves of pinned pieces.
bool is_legal_full(const Position* pos, Move move, Bitboard pinned);

// True if a pseudo-legal move of the side to move (not in check) keeps its king safe.
// Most moves are neither king moves, nor en passant, nor moves of a pinned piece; those are
// legal without a look at the board.
inline bool is_legal(const Position* pos, Move move, Bitboard pinned) {
    const Bitboard watched = pinned | square_bit[pos->king_sq[pos->side]];
    if (!(watched & square_bit[move_from(move)]) && !(move & MOVE_EN_PASSANT)) return true;
    return is_legal_full(pos, move, pinned);
}

// True if side `by` attacks any square of the set, with occ the occupancy for the slider rays.
bool any_attacked(const Position* pos, int by, Bitboard squares, Bitboard occ);
// The same on the position's own occupancy.
inline bool any_attacked(const Position* pos, int by, Bitboard squares) {
    return any_attacked(pos, by, squares, pos->occupied);
}
// in_check, and in the same look along the king's lines the pinned set of the side to move
// (pinned_pieces), stored in *pinned.
bool in_check_with_pins(const Position* pos, Bitboard* pinned);
// Pieces of `side` pinned against their own king.
Bitboard pinned_pieces(const Position* pos, int side);
// Pieces of `side` whose departure uncovers an attack of its own slider on the enemy king.
Bitboard discovered_candidates(const Position* pos, int side);
// True if a move of the side to move attacks the enemy king; candidates come from
// discovered_candidates for the side to move.
bool gives_check(const Position* pos, Move move, Bitboard candidates);
// True if a castling move of the side to move attacks the enemy king: its rook on its new
// square, or a slider whose line the king or rook uncovers.
bool castle_gives_check(const Position* pos, Move move);
