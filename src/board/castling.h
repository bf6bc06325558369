// Castling rules of a position: their set-up for standard chess and for Chess960, and the squares
// a castling move puts its king and rook on.
#pragma once

#include "board/types.h"

// Today's rules: king on e1/e8, rooks in the corners, rights lost as the standard table says
// (castle_mask), the move words MOVE_WK_CASTLE .. MOVE_BQ_CASTLE.
void castling_set_standard(CastleRules* rules);

// Chess960 rules without any right yet; castling_add_960 adds them one by one.
void castling_clear_960(CastleRules* rules);

// Adds to Chess960 rules the right of `side` on one wing (queen_side 0 short, 1 long) for its
// king on king_sq and rook on rook_sq, both on the side's first rank: the squares to keep empty
// and safe, the move word (the king taking its rook) and the squares whose move drops the right.
void castling_add_960(CastleRules* rules, int side, int queen_side, int king_sq, int rook_sq);

// Where a castling move's king and rook stand before and after it.
struct CastleSquares {
    int king_from;
    int king_to;
    int rook_from;
    int rook_to;
};

// The squares of a castling move word of the side `side` under these rules. The wing follows
// from the word: its destination (the king's, or in Chess960 the rook's) lies left of the king
// on the long wing and right of it on the short one.
inline CastleSquares castle_squares(const CastleRules& rules, int side, Move move) {
    const int from = move_from(move);
    const int queen_side = move_to(move) < from ? 1 : 0;
    const int first_rank = side == WHITE ? A1 : A8;
    return {from, first_rank + (queen_side ? C1 : G1), rules.rook_from[castle_index(side, queen_side)],
            first_rank + (queen_side ? D1 : F1)};
}
