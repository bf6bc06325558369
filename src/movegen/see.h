// Static exchange evaluation.
#pragma once

#include "board/types.h"

// Expected material gain, in centipawns, of a move of the side to move (normally a capture or
// a promotion) when both sides recapture on its destination with their cheapest attacker.
int see(const Position* pos, Move move);
