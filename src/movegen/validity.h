// Validity of stored moves (hash move, killers) in the current position.
#pragma once

#include "board/types.h"

// True if the move word is exactly a legal move of the side to move here; the side to move must
// not be in check. pinned is pinned_pieces for the side to move.
bool is_move_valid(const Position* pos, Move move, Bitboard pinned);
