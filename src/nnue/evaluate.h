// The learned evaluation of the position on a thread's accumulator stack: its accumulators brought
// up to date (nnue/accumulator.h), then the output layer (nnue/output.h).
#pragma once

#include "board/types.h"
#include "nnue/accumulator.h"
#include "nnue/net_file.h"

// The net's score of pos, which must be the position of the stack's top entry, in centipawns for
// the side to move; the top entry is computed on the way.
int nnue_evaluate(const NetParameters& net, NnueStack* stack, const Position* pos);
