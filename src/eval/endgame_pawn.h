// Endgame routines for endings decided by kings and pawns: rook pawns and wrong bishops,
// king and pawn against king, and rook pawns on both sides. Each takes the colour s treated
// as ahead and may change the working score (White's view) and the draw percentage; the side
// to move is read from the position.
#pragma once

#include "board/types.h"

struct EvalInfo;

// The draw percentage that declares a draw.
constexpr int DRAW_PCT = 100;

// True when the bishops of colour s are the wrong ones for the corner: s has no bishop on a
// light square exactly when the corner is light (a1 is dark).
bool wrong_bishop_for(const Position* pos, int s, int corner);

void eg_rook_pawn(int s, const Position* pos, EvalInfo* ei, int* score, int* pct);
void eg_kpk(int s, const Position* pos, EvalInfo* ei, int* score, int* pct);
void eg_rook_pawn_pair(int s, const Position* pos, EvalInfo* ei, int* score, int* pct);
