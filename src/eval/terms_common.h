// Small helpers shared by the piece, king-safety, passer and endgame terms.
#pragma once

#include "board/bitboard.h"
#include "board/types.h"
#include "eval/evaluate.h"


// Adds to the opening and endgame accumulators of colour c. The accumulators are 16-bit:
// a sum that would leave their range stops at the limit instead of wrapping round.
inline int16_t saturate16(int v) {
    if (v > 32767) return 32767;
    if (v < -32768) return -32768;
    return int16_t(v);
}
inline void add_score(EvalInfo* ei, int c, int op, int eg) {
    ei->score_open[c] = saturate16(ei->score_open[c] + op);
    ei->score_end[c] = saturate16(ei->score_end[c] + eg);
}

// The colour of the squares of a set: the light or dark half that holds sq.
inline Bitboard same_colour_squares(int sq) {
    return (LIGHT_SQUARES >> sq) & 1 ? LIGHT_SQUARES : DARK_SQUARES;
}

// Castling rights of one colour.
inline int castle_rights_of(const Position* pos, int c) {
    return pos->castle & (c == WHITE ? (CASTLE_WK | CASTLE_WQ) : (CASTLE_BK | CASTLE_BQ));
}

// The square offset from sq by the given files and ranks, or -1 off the board.
inline int square_offset(int sq, int files, int ranks) {
    const int f = file_of(sq) + files, r = rank_of(sq) + ranks;
    if (f < 0 || f > 7 || r < 0 || r > 7) return -1;
    return make_square(f, r);
}

// The last square of the file of sq in the forward direction of colour c.
inline int promotion_square(int c, int sq) { return c == WHITE ? (sq | 56) : (sq & 7); }

// Pieces of colour c other than king and pawns.
inline Bitboard pieces_of(const Position* pos, int c) {
    return pos->colors[c] & ~(pos->pawns | pos->kings);
}
