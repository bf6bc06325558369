// Passed pawns, scored against the pieces and kings that the pawn table does not see.
#pragma once

#include "board/types.h"

struct EvalInfo;

// Bonus added to a passer's front score when a connected pair cannot be stopped, and when a
// single passer outruns the lone enemy king.
constexpr int PASSER_PAIR_BONUS = 1165;
constexpr int PASSER_RACE_BONUS = 700;

// Passed pawns of colour c (passers = the pawn entry's passed set & colors[c], not empty)
// when the opponent still has a piece other than king and pawns.
void eval_passers(const Position* pos, EvalInfo* ei, int c, Bitboard passers);

// The same when the opponent has only king and pawns; also judges races the lone king
// cannot win. Either term may set passer_decided.
void eval_passers_pawn_ending(const Position* pos, EvalInfo* ei, int c, Bitboard passers);
