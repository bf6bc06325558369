// Move tree counting: the number of leaves of the legal move tree to a given depth.
#pragma once

#include <cstdint>

#include "board/types.h"

// Leaves of the legal move tree below pos, depth plies deep (underpromotions included); the
// last ply is counted from the legal list without being played. Depth 0 is the position itself.
// pos is played through and left as it came.
uint64_t perft(Position* pos, int depth);
