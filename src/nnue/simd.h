// The vector operations of the learned evaluation's kernels, one set per processor level, chosen
// when the engine is built: AVX-512 (x86-64-v4), AVX2 (x86-64-v3), SSE2 (x86-64 and x86-64-v2),
// NEON (ARM64), and plain one-lane loops on any other processor. Every kernel (nnue/accumulator.cpp,
// nnue/output.cpp) is written once against these; nothing else in the net's code names an
// instruction set.
//
//   VecI16        NNUE_VEC_I16_LANES lanes of int16: the accumulators and the weights
//   VecI32        the 32-bit lanes that vec_madd_i16 sums pairs of products into
//
// 16-bit sums wrap (the trainer's weight limit keeps them in range); vec_mullo_i16 keeps the low
// 16 bits of each product.
#pragma once

#include <cstdint>

#if defined(__AVX512BW__) || defined(__AVX2__) || defined(__SSE2__)
#include <immintrin.h>

// The sum of the four 32-bit lanes of an SSE2 register, which the wider levels fold theirs into.
inline int32_t vec_sum_i32x4(__m128i v) {
    const __m128i half = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4e));
    return _mm_cvtsi128_si32(_mm_add_epi32(half, _mm_shuffle_epi32(half, 0xb1)));
}
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

#if defined(__AVX512BW__)
using VecI16 = __m512i;
using VecI32 = __m512i;
constexpr int NNUE_VEC_I16_LANES = 32;
inline VecI16 vec_load_i16(const int16_t* p) { return _mm512_loadu_si512(p); }
inline void vec_store_i16(int16_t* p, VecI16 v) { _mm512_storeu_si512(p, v); }
inline VecI16 vec_set1_i16(int16_t x) { return _mm512_set1_epi16(x); }
inline VecI16 vec_add_i16(VecI16 a, VecI16 b) { return _mm512_add_epi16(a, b); }
inline VecI16 vec_sub_i16(VecI16 a, VecI16 b) { return _mm512_sub_epi16(a, b); }
inline VecI16 vec_max_i16(VecI16 a, VecI16 b) { return _mm512_max_epi16(a, b); }
inline VecI16 vec_min_i16(VecI16 a, VecI16 b) { return _mm512_min_epi16(a, b); }
inline VecI16 vec_mullo_i16(VecI16 a, VecI16 b) { return _mm512_mullo_epi16(a, b); }
inline VecI32 vec_madd_i16(VecI16 a, VecI16 b) { return _mm512_madd_epi16(a, b); }
inline VecI32 vec_zero_i32() { return _mm512_setzero_si512(); }
inline VecI32 vec_add_i32(VecI32 a, VecI32 b) { return _mm512_add_epi32(a, b); }
inline int32_t vec_sum_i32(VecI32 v) {
    // Through memory: g++ 12 warns about its own extract intrinsics of 512-bit registers.
    alignas(64) int32_t lanes[16];
    _mm512_store_si512(lanes, v);
    __m128i sum = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
    for (int quarter = 1; quarter < 4; quarter++)
        sum = _mm_add_epi32(sum, _mm_load_si128(reinterpret_cast<const __m128i*>(lanes + 4 * quarter)));
    return vec_sum_i32x4(sum);
}
#elif defined(__AVX2__)
using VecI16 = __m256i;
using VecI32 = __m256i;
constexpr int NNUE_VEC_I16_LANES = 16;
inline VecI16 vec_load_i16(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void vec_store_i16(int16_t* p, VecI16 v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
inline VecI16 vec_set1_i16(int16_t x) { return _mm256_set1_epi16(x); }
inline VecI16 vec_add_i16(VecI16 a, VecI16 b) { return _mm256_add_epi16(a, b); }
inline VecI16 vec_sub_i16(VecI16 a, VecI16 b) { return _mm256_sub_epi16(a, b); }
inline VecI16 vec_max_i16(VecI16 a, VecI16 b) { return _mm256_max_epi16(a, b); }
inline VecI16 vec_min_i16(VecI16 a, VecI16 b) { return _mm256_min_epi16(a, b); }
inline VecI16 vec_mullo_i16(VecI16 a, VecI16 b) { return _mm256_mullo_epi16(a, b); }
inline VecI32 vec_madd_i16(VecI16 a, VecI16 b) { return _mm256_madd_epi16(a, b); }
inline VecI32 vec_zero_i32() { return _mm256_setzero_si256(); }
inline VecI32 vec_add_i32(VecI32 a, VecI32 b) { return _mm256_add_epi32(a, b); }
inline int32_t vec_sum_i32(VecI32 v) {
    return vec_sum_i32x4(_mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
}
#elif defined(__SSE2__)
using VecI16 = __m128i;
using VecI32 = __m128i;
constexpr int NNUE_VEC_I16_LANES = 8;
inline VecI16 vec_load_i16(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void vec_store_i16(int16_t* p, VecI16 v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline VecI16 vec_set1_i16(int16_t x) { return _mm_set1_epi16(x); }
inline VecI16 vec_add_i16(VecI16 a, VecI16 b) { return _mm_add_epi16(a, b); }
inline VecI16 vec_sub_i16(VecI16 a, VecI16 b) { return _mm_sub_epi16(a, b); }
inline VecI16 vec_max_i16(VecI16 a, VecI16 b) { return _mm_max_epi16(a, b); }
inline VecI16 vec_min_i16(VecI16 a, VecI16 b) { return _mm_min_epi16(a, b); }
inline VecI16 vec_mullo_i16(VecI16 a, VecI16 b) { return _mm_mullo_epi16(a, b); }
inline VecI32 vec_madd_i16(VecI16 a, VecI16 b) { return _mm_madd_epi16(a, b); }
inline VecI32 vec_zero_i32() { return _mm_setzero_si128(); }
inline VecI32 vec_add_i32(VecI32 a, VecI32 b) { return _mm_add_epi32(a, b); }
inline int32_t vec_sum_i32(VecI32 v) { return vec_sum_i32x4(v); }
#elif defined(__ARM_NEON)
using VecI16 = int16x8_t;
using VecI32 = int32x4_t;
constexpr int NNUE_VEC_I16_LANES = 8;
inline VecI16 vec_load_i16(const int16_t* p) { return vld1q_s16(p); }
inline void vec_store_i16(int16_t* p, VecI16 v) { vst1q_s16(p, v); }
inline VecI16 vec_set1_i16(int16_t x) { return vdupq_n_s16(x); }
inline VecI16 vec_add_i16(VecI16 a, VecI16 b) { return vaddq_s16(a, b); }
inline VecI16 vec_sub_i16(VecI16 a, VecI16 b) { return vsubq_s16(a, b); }
inline VecI16 vec_max_i16(VecI16 a, VecI16 b) { return vmaxq_s16(a, b); }
inline VecI16 vec_min_i16(VecI16 a, VecI16 b) { return vminq_s16(a, b); }
inline VecI16 vec_mullo_i16(VecI16 a, VecI16 b) { return vmulq_s16(a, b); }
// Products of neighbouring lanes summed in pairs, as x86's madd does.
inline VecI32 vec_madd_i16(VecI16 a, VecI16 b) {
    return vpaddq_s32(vmull_s16(vget_low_s16(a), vget_low_s16(b)), vmull_high_s16(a, b));
}
inline VecI32 vec_zero_i32() { return vdupq_n_s32(0); }
inline VecI32 vec_add_i32(VecI32 a, VecI32 b) { return vaddq_s32(a, b); }
inline int32_t vec_sum_i32(VecI32 v) { return vaddvq_s32(v); }
#else
// One lane: the same kernels as plain loops.
using VecI16 = int16_t;
using VecI32 = int32_t;
constexpr int NNUE_VEC_I16_LANES = 1;
inline VecI16 vec_load_i16(const int16_t* p) { return *p; }
inline void vec_store_i16(int16_t* p, VecI16 v) { *p = v; }
inline VecI16 vec_set1_i16(int16_t x) { return x; }
inline VecI16 vec_add_i16(VecI16 a, VecI16 b) { return int16_t(a + b); }
inline VecI16 vec_sub_i16(VecI16 a, VecI16 b) { return int16_t(a - b); }
inline VecI16 vec_max_i16(VecI16 a, VecI16 b) { return a > b ? a : b; }
inline VecI16 vec_min_i16(VecI16 a, VecI16 b) { return a < b ? a : b; }
inline VecI16 vec_mullo_i16(VecI16 a, VecI16 b) { return int16_t(a * b); }
inline VecI32 vec_madd_i16(VecI16 a, VecI16 b) { return int32_t(a) * b; }
inline VecI32 vec_zero_i32() { return 0; }
inline VecI32 vec_add_i32(VecI32 a, VecI32 b) { return a + b; }
inline int32_t vec_sum_i32(VecI32 v) { return v; }
#endif

// Vectors a kernel keeps in registers at once when it adds many columns (a refresh): a tile of
// NNUE_TILE_VECTORS x NNUE_VEC_I16_LANES values, which divides every hidden size.
constexpr int NNUE_TILE_VECTORS = NNUE_VEC_I16_LANES >= 32 ? 4 : 8;
constexpr int NNUE_TILE_LANES = NNUE_TILE_VECTORS * NNUE_VEC_I16_LANES;

// The name of the level's vectors, for messages and tests.
constexpr const char* NNUE_VEC_NAME =
#if defined(__AVX512BW__)
    "AVX-512";
#elif defined(__AVX2__)
    "AVX2";
#elif defined(__SSE2__)
    "SSE2";
#elif defined(__ARM_NEON)
    "NEON";
#else
    "plain";
#endif
