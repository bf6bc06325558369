// Legal replies to check.
#pragma once

#include "board/types.h"

// Fills the list with the legal moves of a side in check (rook and bishop promotions only
// for captures of the checker).
void gen_evasions(const Position* pos, MoveList* list);
