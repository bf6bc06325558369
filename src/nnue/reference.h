// The learned evaluation computed the plain way: both accumulators summed from scratch and the
// output in scalar integer arithmetic. The engine's incremental, vectorised inference must give
// exactly this score; the trainer checks its exported nets against it.
#pragma once

#include "board/types.h"
#include "nnue/net_file.h"

// The net's score of pos, in centipawns for the side to move.
int nnue_reference_evaluate(const NetParameters& net, const Position* pos);

// The output of the net for accumulators us (the side to move's) and them, in centipawns:
// (sum of clamp(acc, 0, QA)^2 x weight / QA + bias) x SCALE / (QA x QB).
int nnue_output(const NetParameters& net, const int16_t* us, const int16_t* them, int bucket);
