// Pseudo-legal move generators for a side that is not in check. Each sets list->count to 0
// and appends moves; scores are left to the caller.
#pragma once

#include "board/types.h"

// Captures (never of the king), en passant, and queen and knight promotions.
void gen_captures(const Position* pos, MoveList* list);
// Castling (only when fully legal) and all non-capturing, non-promoting moves.
void gen_quiets(const Position* pos, MoveList* list);
// The moves of gen_quiets whose gain entry reaches the threshold.
void gen_quiets_above(const Position* pos, MoveList* list, int threshold);
