/*
 * Brings the top entry's accumulators up to date before the output layer reads them, the side to
 * move's half first.
 */
#include "nnue/evaluate.h"

#include "board/bitboard.h"
#include "nnue/output.h"

int nnue_evaluate(const NetParameters& net, NnueStack* stack, const Position* pos) {
    nnue_update_top(net, stack, pos);
    const NnueEntry& top = stack->entries[stack->top];
    const int side = pos->side & 1;
    return nnue_output_of(net, top.values[side], top.values[side ^ 1], nnue_output_bucket(popcount(pos->occupied)));
}
