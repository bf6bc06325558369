// Quiet moves that give check, for the quiescence search.
#pragma once

#include "board/types.h"

// Pseudo-legal quiet moves (no capture, no promotion) and castling moves that give check,
// directly or by discovery. The side to move must not be in check.
void gen_quiet_checks(const Position* pos, MoveList* list);
