// Pieces deep in enemy territory with few safe squares and no way back.
#pragma once

#include "board/types.h"

struct EvalInfo;

// Penalty by the number of safe squares; 4 or more costs nothing.
constexpr int TRAPPED_PENALTY_SIZE = 4;
extern const int trapped_penalty[TRAPPED_PENALTY_SIZE];
int trapped_penalty_for(int safe_squares);

// Penalises the knights, bishops, rooks and queens of colour c standing in its trap region.
// Needs the attack sets of both colours.
void eval_trapped(const Position* pos, EvalInfo* ei, int c);
