// Static exchange evaluation.
#pragma once

#include "board/types.h"

// Exchange values by piece type (EMPTY, PAWN .. KING, and an unused eighth), as the static
// exchange evaluation counts material; the search's pruning counts captures the same way.
constexpr int SEE_VALUE[8] = {0, 100, 325, 325, 500, 976, 10000, 0};

// Expected material gain, in centipawns, of a move of the side to move (normally a capture or
// a promotion) when both sides recapture on its destination with their cheapest attacker.
int see(const Position* pos, Move move);
