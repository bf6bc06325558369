// Endgame routines for endings decided by kings and pawns: rook pawns and wrong bishops,
// king and pawn against king, and rook pawns on both sides. Each takes the colour s treated
// as ahead and may change the working score (White's view) and the draw percentage; the side
// to move is read from the position.
#pragma once

#include "board/types.h"

struct EvalInfo;

// The draw percentage that declares a draw.
constexpr int DRAW_PCT = 100;

// Squares offset along a file and a rank from sq, or -1 off the board.
inline int square_offset(int sq, int files, int ranks) {
    const int f = file_of(sq) + files, r = rank_of(sq) + ranks;
    if (f < 0 || f > 7 || r < 0 || r > 7) return -1;
    return make_square(f, r);
}

// 1 when the bishops of colour s are the wrong ones for the corner: s has no bishop on a
// light square exactly when the corner is light (a1 is dark).
int wrong_bishop_for(const Position* pos, int s, int corner);

void eg_rook_pawn(int s, const Position* pos, EvalInfo* ei, int* score, int* pct);
void eg_kpk(int s, const Position* pos, EvalInfo* ei, int* score, int* pct);
void eg_rook_pawn_pair(int s, const Position* pos, EvalInfo* ei, int* score, int* pct);
