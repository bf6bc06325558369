// Piece activity of one colour: attack sets, the king-attack account, mobility, reach through
// the pawn frame, outposts and the seventh rank.
#pragma once

#include "board/types.h"

struct EvalInfo;

// King-attack weights per attacking piece.
constexpr int KING_ATTACK_WEIGHT_KNIGHT = 2;
constexpr int KING_ATTACK_WEIGHT_BISHOP = 2;
constexpr int KING_ATTACK_WEIGHT_ROOK = 3;
constexpr int KING_ATTACK_WEIGHT_QUEEN = 5;

// One attacker in the packed king_attack word: ring hits + weight * 1024 + 2^20.
constexpr int32_t KING_ATTACK_WEIGHT_UNIT = 1 << 10;
constexpr int32_t KING_ATTACK_ATTACKER_UNIT = 1 << 20;

// Squares where a knight or bishop may settle as an outpost, per colour.
extern const Bitboard outpost_mask[2];

// The knight's opening table value on sq when sq is an outpost of colour c that no enemy pawn
// can ever attack, doubled when an own pawn guards it and tripled when the enemy also has no
// knight and no bishop of the square's colour; 0 elsewhere. A knight there scores half of it,
// a bishop a third.
int outpost_value(const Position* pos, const EvalInfo* ei, int c, int sq);

// Walks the knights, bishops, rooks and queens of colour c (lowest square first, in that order
// of types), sets the attack sets of c (whatever they held is replaced), adds to king_attack of
// the opponent and scores c.
void eval_pieces(const Position* pos, EvalInfo* ei, int c);
