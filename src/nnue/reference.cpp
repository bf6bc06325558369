#include "nnue/reference.h"

#include "board/bitboard.h"
#include "nnue/features.h"
#include "nnue/output.h"

namespace {

int16_t clamp_activation(int16_t v) { return v < 0 ? 0 : v > NNUE_QA ? int16_t(NNUE_QA) : v; }

}  // namespace

int nnue_output(const NetParameters& net, const int16_t* us, const int16_t* them, int bucket) {
    const int16_t* weights = net.output_weights[bucket];
    int64_t sum = 0;
    for (int i = 0; i < NNUE_HIDDEN; i++) {
        const int64_t a = clamp_activation(us[i]), b = clamp_activation(them[i]);
        sum += a * a * weights[i] + b * b * weights[NNUE_HIDDEN + i];
    }
    return nnue_scaled_output(sum, net.output_bias[bucket]);
}

int nnue_reference_evaluate(const NetParameters& net, const Position* pos) {
    int16_t acc[2][NNUE_HIDDEN];
    for (int viewer = WHITE; viewer <= BLACK; viewer++) {
        const NnueView view = nnue_view(viewer, pos->king_sq[viewer]);
        for (int i = 0; i < NNUE_HIDDEN; i++) acc[viewer][i] = net.feature_bias[i];
        Bitboard men = pos->occupied;
        while (men) {
            const int sq = pop_lsb(men);
            const int colour = (pos->colors[BLACK] >> sq) & 1 ? BLACK : WHITE;
            const int16_t* column = net.feature_weights[nnue_feature(view, viewer, colour, pos->board[sq], sq)];
            for (int i = 0; i < NNUE_HIDDEN; i++) acc[viewer][i] = int16_t(acc[viewer][i] + column[i]);
        }
    }
    const int side = pos->side & 1;
    return nnue_output(net, acc[side], acc[side ^ 1], nnue_output_bucket(popcount(pos->occupied)));
}
