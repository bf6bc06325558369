// Attacks on enemy pieces by weaker pieces, and pieces left hanging.
#pragma once

#include "board/types.h"

struct EvalInfo;

// Bonus by the number of hanging pieces (plus one when the attacker is to move); index 0 is
// never used. Counts past the last index (possible only after promotions) use the last entry.
constexpr int HANGING_BONUS_SIZE = 9;
extern const int hanging_bonus[HANGING_BONUS_SIZE];
int hanging_bonus_for(int count);

// Scores the threats of colour c against the enemy knights, bishops, rooks and queens.
// Needs the attack sets of both colours (eval_pieces run for both).
void eval_threats(const Position* pos, EvalInfo* ei, int c);
