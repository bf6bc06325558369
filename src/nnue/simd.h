// The few vector operations the learned evaluation needs, each chosen when the engine is built:
// AVX-512 or AVX2 where the build's processor level has them, SSE2 on any other x86-64, and plain
// loops elsewhere. Everything else in the net's code is ordinary C++.
#pragma once

#include <cstdint>

#include "nnue/architecture.h"

#if defined(__AVX512BW__) || defined(__AVX2__) || defined(__SSE2__)
#include <immintrin.h>

// The sum of the four 32-bit lanes.
inline int32_t nnue_lane_sum(__m128i v) {
    const __m128i half = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4e));
    return _mm_cvtsi128_si32(_mm_add_epi32(half, _mm_shuffle_epi32(half, 0xb1)));
}
#endif
#if defined(__AVX2__)
inline int32_t nnue_lane_sum(__m256i v) {
    return nnue_lane_sum(_mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
}
#endif
#if defined(__AVX512BW__)
inline int32_t nnue_lane_sum(__m512i v) {
    alignas(64) int32_t lanes[16];
    _mm512_store_si512(lanes, v);
    int32_t sum = 0;
    for (int32_t lane : lanes) sum += lane;
    return sum;
}
#endif

// The accumulator's 16-bit lanes, as wide as the build's processor level allows, and the few
// operations its updates need (sums wrap; the trainer's weight limit keeps them in range).
#if defined(__AVX2__)
using NnueVec = __m256i;
constexpr int NNUE_VEC_LANES = 16;
inline NnueVec nnue_vec_load(const int16_t* p) { return _mm256_loadu_si256((const __m256i*)p); }
inline void nnue_vec_store(int16_t* p, NnueVec v) { _mm256_storeu_si256((__m256i*)p, v); }
inline NnueVec nnue_vec_add(NnueVec a, NnueVec b) { return _mm256_add_epi16(a, b); }
inline NnueVec nnue_vec_sub(NnueVec a, NnueVec b) { return _mm256_sub_epi16(a, b); }
#elif defined(__SSE2__)
using NnueVec = __m128i;
constexpr int NNUE_VEC_LANES = 8;
inline NnueVec nnue_vec_load(const int16_t* p) { return _mm_loadu_si128((const __m128i*)p); }
inline void nnue_vec_store(int16_t* p, NnueVec v) { _mm_storeu_si128((__m128i*)p, v); }
inline NnueVec nnue_vec_add(NnueVec a, NnueVec b) { return _mm_add_epi16(a, b); }
inline NnueVec nnue_vec_sub(NnueVec a, NnueVec b) { return _mm_sub_epi16(a, b); }
#else
using NnueVec = uint16_t;
constexpr int NNUE_VEC_LANES = 1;
inline NnueVec nnue_vec_load(const int16_t* p) { return uint16_t(*p); }
inline void nnue_vec_store(int16_t* p, NnueVec v) { *p = int16_t(v); }
inline NnueVec nnue_vec_add(NnueVec a, NnueVec b) { return uint16_t(a + b); }
inline NnueVec nnue_vec_sub(NnueVec a, NnueVec b) { return uint16_t(a - b); }
#endif
static_assert(NNUE_HIDDEN % NNUE_VEC_LANES == 0);

// dest = src + the ADDED columns of added - the REMOVED columns of removed, over NNUE_HIDDEN values.
template <int ADDED, int REMOVED>
inline void nnue_update_fixed(int16_t* dest, const int16_t* src, const int16_t* const* added,
                              const int16_t* const* removed) {
    for (int i = 0; i < NNUE_HIDDEN; i += NNUE_VEC_LANES) {
        NnueVec v = nnue_vec_load(src + i);
        for (int a = 0; a < ADDED; a++) v = nnue_vec_add(v, nnue_vec_load(added[a] + i));
        for (int r = 0; r < REMOVED; r++) v = nnue_vec_sub(v, nnue_vec_load(removed[r] + i));
        nnue_vec_store(dest + i, v);
    }
}

// dest = src + the columns of added - the columns of removed (dest may be src). The shapes of
// the usual changes (a quiet move: one column in, one out; a capture: one in, two out; castling:
// two and two; a piece put down in a refresh: one in) each have a loop of their own.
inline void nnue_update(int16_t* dest, const int16_t* src, const int16_t* const* added, int added_count,
                        const int16_t* const* removed, int removed_count) {
    if (added_count == 1 && removed_count == 1) return nnue_update_fixed<1, 1>(dest, src, added, removed);
    if (added_count == 1 && removed_count == 2) return nnue_update_fixed<1, 2>(dest, src, added, removed);
    if (added_count == 2 && removed_count == 2) return nnue_update_fixed<2, 2>(dest, src, added, removed);
    if (added_count == 1 && removed_count == 0) return nnue_update_fixed<1, 0>(dest, src, added, removed);
    for (int i = 0; i < NNUE_HIDDEN; i += NNUE_VEC_LANES) {
        NnueVec v = nnue_vec_load(src + i);
        for (int a = 0; a < added_count; a++) v = nnue_vec_add(v, nnue_vec_load(added[a] + i));
        for (int r = 0; r < removed_count; r++) v = nnue_vec_sub(v, nnue_vec_load(removed[r] + i));
        nnue_vec_store(dest + i, v);
    }
}

static_assert(int64_t(NNUE_QA) * NNUE_QA * NNUE_OUTPUT_WEIGHT_MAX * NNUE_HIDDEN <= INT32_MAX,
              "one half of the output sums within 32 bits");

// Sum over NNUE_HIDDEN values of clamp(acc, 0, QA)^2 x weight, exactly, for weights within
// +-NNUE_OUTPUT_WEIGHT_MAX (which the net files are checked for): the product of a clamped value and a weight is taken in 16 bits, then
// multiplied by the value again and summed in 32.
inline int64_t nnue_screlu_dot(const int16_t* __restrict acc, const int16_t* __restrict weights) {
#if defined(__AVX512BW__)
    const __m512i zero = _mm512_setzero_si512(), top = _mm512_set1_epi16(NNUE_QA);
    __m512i sum = _mm512_setzero_si512();
    for (int i = 0; i < NNUE_HIDDEN; i += 32) {
        const __m512i v = _mm512_min_epi16(_mm512_max_epi16(_mm512_load_si512(acc + i), zero), top);
        const __m512i w = _mm512_loadu_si512(weights + i);
        sum = _mm512_add_epi32(sum, _mm512_madd_epi16(_mm512_mullo_epi16(v, w), v));
    }
    return nnue_lane_sum(sum);
#elif defined(__AVX2__)
    const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi16(NNUE_QA);
    __m256i sum = _mm256_setzero_si256();
    for (int i = 0; i < NNUE_HIDDEN; i += 16) {
        const __m256i v = _mm256_min_epi16(_mm256_max_epi16(_mm256_load_si256((const __m256i*)(acc + i)), zero), top);
        const __m256i w = _mm256_loadu_si256((const __m256i*)(weights + i));
        sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_mullo_epi16(v, w), v));
    }
    return nnue_lane_sum(sum);
#elif defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi16(NNUE_QA);
    __m128i sum = _mm_setzero_si128();
    for (int i = 0; i < NNUE_HIDDEN; i += 8) {
        const __m128i v = _mm_min_epi16(_mm_max_epi16(_mm_load_si128((const __m128i*)(acc + i)), zero), top);
        const __m128i w = _mm_loadu_si128((const __m128i*)(weights + i));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_mullo_epi16(v, w), v));
    }
    return nnue_lane_sum(sum);
#else
    int64_t sum = 0;
    for (int i = 0; i < NNUE_HIDDEN; i++) {
        const int32_t v = acc[i] < 0 ? 0 : acc[i] > NNUE_QA ? NNUE_QA : acc[i];
        sum += int64_t(v * v) * weights[i];
    }
    return sum;
#endif
}
