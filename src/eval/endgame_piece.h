// Endgame routines for endings with pieces. Each takes the colour s treated as ahead and may
// change the working score (White's view) and the draw percentage; the side to move is read
// from the position.
#pragma once

#include "board/types.h"

struct EvalInfo;

void eg_rook_ending(int s, const Position* pos, EvalInfo* ei, int* score, int* pct);
void eg_bishop_ending(int s, const Position* pos, EvalInfo* ei, int* score, int* pct);
void eg_rook_vs_pawns(int s, const Position* pos, EvalInfo* ei, int* score, int* pct);
void eg_knight_pawn(int s, const Position* pos, EvalInfo* ei, int* score, int* pct);
void eg_queen_vs_rook(int s, const Position* pos, EvalInfo* ei, int* score, int* pct);
void eg_kbnk(int s, const Position* pos, EvalInfo* ei, int* score, int* pct);
void eg_rook_vs_knight(int s, const Position* pos, EvalInfo* ei, int* score, int* pct);
void eg_queen_vs_pawn(int s, const Position* pos, EvalInfo* ei, int* score, int* pct);
void eg_mop_up(int s, const Position* pos, EvalInfo* ei, int* score, int* pct);
