#include "nnue/evaluate.h"

#include "board/bitboard.h"
#include "nnue/output.h"

int nnue_evaluate(const NetParameters& net, NnueStack* stack, const Position* pos) {
    nnue_update_top(net, stack, pos);
    const NnueEntry& top = stack->entries[stack->top];
    const int side = pos->side & 1;
    const int bucket = nnue_output_bucket(popcount(pos->occupied));
    return nnue_output_of(top.values[side], top.values[side ^ 1], net.output_weights[bucket], net.output_bias[bucket]);
}
