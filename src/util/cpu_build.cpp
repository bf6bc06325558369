// The features and the name of this build's processor level, read from the macros the compiler
// defines for the level it compiles for. Compiled like the rest of the engine: no code runs here,
// only constants are written, so the start-up check can read them before anything else runs.
#include "util/cpu.h"

#ifndef CORVINET_ARCH_NAME
#define CORVINET_ARCH_NAME "unnamed"
#endif

namespace {

// Each feature the compiler was told it may use, as the macros of g++ and clang++ name them.
constexpr uint32_t compiled_features() {
    uint32_t f = 0;
#ifdef __GCC_HAVE_SYNC_COMPARE_AND_SWAP_16
    f |= CPU_CX16;
#endif
#ifdef __LAHF_SAHF__
    f |= CPU_LAHF_SAHF;
#endif
#ifdef __POPCNT__
    f |= CPU_POPCNT;
#endif
#ifdef __SSE3__
    f |= CPU_SSE3;
#endif
#ifdef __SSSE3__
    f |= CPU_SSSE3;
#endif
#ifdef __SSE4_1__
    f |= CPU_SSE4_1;
#endif
#ifdef __SSE4_2__
    f |= CPU_SSE4_2;
#endif
#ifdef __AVX__
    f |= CPU_AVX;
#endif
#ifdef __AVX2__
    f |= CPU_AVX2;
#endif
#ifdef __BMI__
    f |= CPU_BMI1;
#endif
#ifdef __BMI2__
    f |= CPU_BMI2;
#endif
#ifdef __F16C__
    f |= CPU_F16C;
#endif
#ifdef __FMA__
    f |= CPU_FMA;
#endif
#ifdef __LZCNT__
    f |= CPU_LZCNT;
#endif
#ifdef __MOVBE__
    f |= CPU_MOVBE;
#endif
#ifdef __XSAVE__
    f |= CPU_XSAVE;
#endif
#ifdef __AVX512F__
    f |= CPU_AVX512F;
#endif
#ifdef __AVX512BW__
    f |= CPU_AVX512BW;
#endif
#ifdef __AVX512CD__
    f |= CPU_AVX512CD;
#endif
#ifdef __AVX512DQ__
    f |= CPU_AVX512DQ;
#endif
#ifdef __AVX512VL__
    f |= CPU_AVX512VL;
#endif
#if !defined(__x86_64__)
    f = 0;
#endif
    return f;
}

}  // namespace

constinit const uint32_t cpu_build_features = compiled_features();
constinit const char* const cpu_build_level = CORVINET_ARCH_NAME;
