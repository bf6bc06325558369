/*
 * Scores a position without any kept state: each side's accumulator starts from the biases and
 * gains one column per man, then nnue_output applies the output layer one value at a time. The
 * final scaling is nnue_scaled_output, shared with the vector code, so an error there would not
 * show as a difference between the two.
 */
#include "nnue/reference.h"

#include <vector>

#include "board/bitboard.h"
#include "nnue/features.h"
#include "nnue/output.h"

namespace {

int16_t clamp_activation(int16_t v) { return v < 0 ? 0 : v > NNUE_QA ? int16_t(NNUE_QA) : v; }

}  // namespace

int nnue_output(const NetParameters& net, const int16_t* us, const int16_t* them, int bucket) {
    const int hidden = net.shape.hidden;
    const int16_t* weights = net.bucket_weights(bucket);
    int64_t sum = 0;
    for (int i = 0; i < hidden; i++) {
        // Held in 64 bits before multiplying, so the sum needs no blocks.
        const int64_t a = clamp_activation(us[i]), b = clamp_activation(them[i]);
        sum += a * a * weights[i] + b * b * weights[hidden + i];
    }
    return nnue_scaled_output(sum, net.output_bias[bucket]);
}

int nnue_reference_evaluate(const NetParameters& net, const Position* pos) {
    const int hidden = net.shape.hidden;
    std::vector<int16_t> acc[2];
    for (int viewer = WHITE; viewer <= BLACK; viewer++) {
        const NnueView view = nnue_view(net.shape.features, viewer, pos->king_sq[viewer]);
        acc[viewer].assign(net.feature_bias.begin(), net.feature_bias.end());
        Bitboard men = pos->occupied;
        while (men) {
            const int sq = pop_lsb(men);
            const int colour = (pos->colors[BLACK] >> sq) & 1 ? BLACK : WHITE;
            const int16_t* column = net.column(nnue_feature(view, viewer, colour, pos->board[sq], sq));
            // Cut back to 16 bits after each addition, so it wraps as the vector additions do.
            for (int i = 0; i < hidden; i++) acc[viewer][i] = int16_t(acc[viewer][i] + column[i]);
        }
    }
    const int side = pos->side & 1;
    return nnue_output(net, acc[side].data(), acc[side ^ 1].data(), nnue_output_bucket(popcount(pos->occupied)));
}
