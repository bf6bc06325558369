// Quiescence search: captures, promotions and near-horizon checks below the main search.
#pragma once

#include "board/types.h"
#include "search/state.h"

// Side to move not in check: stand pat on the evaluation, then tactical moves (and quiet
// checks while q >= 0, or q >= -1 on the principal variation). Fail-soft.
int qsearch(Position* pos, int alpha, int beta, int q, PvLine* line, int is_pv);

// Side to move in check: every evasion, no stand pat. Fail-soft.
int qsearch_check(Position* pos, int alpha, int beta, int q, PvLine* line, int is_pv);

// 1 when the side to move has only its king and pawns, its king sits in a corner and every
// square next to it is attacked: a cheap stand-in for a stalemate test.
int cornered_lone_king(const Position* pos);
