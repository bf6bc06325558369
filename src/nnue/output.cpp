/*
 * Computes the output layer with vectors. Both entry points go through nnue_with_hidden, which
 * passes the hidden size as a type, so that screlu_dot is compiled with it as a constant.
 */
#include "nnue/output.h"

#include <algorithm>

#include "nnue/simd.h"

namespace {

template <int H>
int64_t screlu_dot(const int16_t* acc, const int16_t* weights) {
    static_assert(H % NNUE_VEC_I16_LANES == 0, "the hidden layer splits into whole vectors");
    const VecI16 zero = vec_set1_i16(0), top = vec_set1_i16(NNUE_QA);
    int64_t total = 0;
    for (int block = 0; block < H; block += NNUE_DOT_BLOCK) {
        // The product of a clamped value and a weight fits 16 bits; times the value again it is
        // summed in pairs into 32-bit lanes.
        VecI32 sum = vec_zero_i32();
        // Ends the last block at H when H is not a multiple of NNUE_DOT_BLOCK.
        const int end = std::min(block + NNUE_DOT_BLOCK, H);
        for (int i = block; i < end; i += NNUE_VEC_I16_LANES) {
            const VecI16 v = vec_min_i16(vec_max_i16(vec_load_i16(acc + i), zero), top);
            // A value of 10 with weight -3 gives -30, then -300; a negative value was clamped to 0
            // and adds nothing.
            sum = vec_add_i32(sum, vec_madd_i16(vec_mullo_i16(v, vec_load_i16(weights + i)), v));
        }
        total += vec_sum_i32(sum);
    }
    return total;
}

}  // namespace

int64_t nnue_screlu_dot(const int16_t* acc, const int16_t* weights, int hidden) {
    return nnue_with_hidden(hidden, [&](auto h) { return screlu_dot<decltype(h)::value>(acc, weights); });
}

int nnue_output_of(const NetParameters& net, const int16_t* us, const int16_t* them, int bucket) {
    const int16_t* weights = net.bucket_weights(bucket);
    return nnue_with_hidden(net.shape.hidden, [&](auto h) {
        constexpr int H = decltype(h)::value;
        // A bucket's weights hold the side to move's H values first, so us and them cannot be
        // swapped.
        return nnue_scaled_output(screlu_dot<H>(us, weights) + screlu_dot<H>(them, weights + H), net.output_bias[bucket]);
    });
}
