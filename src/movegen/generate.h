// Pseudo-legal move generators for a side that is not in check. Each sets list->count to 0
// and appends moves; scores are left to the caller.
#pragma once

#include "board/bitboard.h"
#include "board/types.h"

// Captures (never of the king), en passant, and queen and knight promotions.
void gen_captures(const Position* pos, MoveList* list);
// Castling (only when fully legal) and all non-capturing, non-promoting moves.
void gen_quiets(const Position* pos, MoveList* list);
// The moves of gen_quiets whose entry in gains (the side to move's gain row, indexed by
// stat_index) reaches the threshold.
void gen_quiets_above(const Position* pos, MoveList* list, const int32_t* gains, int threshold);
// For a side not in check: the moves of gen_captures and then those of gen_quiets, in their
// order, keeping only the moves is_legal accepts. pinned is pinned_pieces for the side to move.
// With underpromotions set, every queen promotion is followed by the rook and the bishop
// promotion of the same squares.
void gen_legal_not_in_check(const Position* pos, MoveList* list, Bitboard pinned,
                            int underpromotions);
// The number of moves gen_legal_not_in_check would list, found without listing them (and so
// without the list's capacity as a limit).
int count_legal_not_in_check(const Position* pos, Bitboard pinned, int underpromotions);

// Helpers shared by the generators of this folder.

// Appends a move. A reachable position never has more moves than the list holds, but a FEN may
// set up one that does (many queens); the surplus is dropped rather than written past the list.
inline void list_add(MoveList* list, Move m) {
    if (list->count < MOVE_LIST_CAPACITY) list->items[list->count++].move = m;
}

// Attack set of a knight, bishop, rook, queen or king on sq (0 for other types).
inline Bitboard piece_attacks(int type, int sq, Bitboard occ) {
    switch (type) {
    case KNIGHT: return knight_attacks[sq];
    case BISHOP: return bishop_attacks(sq, occ);
    case ROOK: return rook_attacks(sq, occ);
    case QUEEN: return queen_attacks(sq, occ);
    case KING: return king_attacks[sq];
    default: return 0;
    }
}

// 1 if the side to move may castle now on that wing (0 king side, 1 queen side): the right,
// the king and rook on their squares, the squares between empty, and the king's start, passage
// and target squares not attacked.
int castle_can_move(const Position* pos, int queen_side);
// The castling move word of the side to move on a wing.
Move castle_move(const Position* pos, int queen_side);
// 1 if ep names a square that an en-passant capture can go to: empty, on the sixth rank of
// the side to move, with an enemy pawn just behind it.
int en_passant_ready(const Position* pos);
