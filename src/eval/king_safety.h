// King safety of one colour: pawn shelter, and the danger from enemy attackers.
#pragma once

#include "board/types.h"

struct EvalInfo;

// Penalty subtracted from the defender's opening score for each side to move when a
// protected queen contact check leaves the king no square: a mate in one.
constexpr int CONTACT_MATE_PENALTY = 10000;

// Opening-score penalty for a king danger count d.
inline int king_danger_penalty(int d) { return (4 * d * (d - 1)) / 20; }

// Pieces of colour them that stand alone between a slider of theirs and the king square k
// (seen from k through one layer of pieces): moving one away gives a discovered check.
Bitboard discovered_blockers(const Position* pos, int k, int them);

// Scores the safety of the king of colour c against the opponent's pieces. Needs every attack
// set and the packed king_attack[c] account (eval_pieces run for both colours).
void eval_king_safety(const Position* pos, EvalInfo* ei, int c);
