// The start-up check of the processor level. This file is compiled for the plain x86-64 level
// whatever the build's level, and uses only the C library and functions of its own: an inline
// function shared with the rest of the program could be taken from a copy compiled for the higher
// level, which is what the check must not run.
#include <cstdio>
#include <cstdlib>

#include "util/cpu.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

#if defined(__x86_64__)
// CPUID leaves and the bits read from them.
constexpr unsigned LEAF_BASIC = 1;
constexpr unsigned LEAF_EXTENDED_FEATURES = 7;
constexpr unsigned LEAF_AMD_FEATURES = 0x80000001;

struct CpuidBit {
    uint32_t feature;
    unsigned leaf;
    int reg;  // 0..3: eax, ebx, ecx, edx
    int bit;
};
constexpr int REG_EBX = 1;
constexpr int REG_ECX = 2;

constexpr CpuidBit CPUID_BITS[] = {
    {CPU_SSE3, LEAF_BASIC, REG_ECX, 0},
    {CPU_SSSE3, LEAF_BASIC, REG_ECX, 9},
    {CPU_FMA, LEAF_BASIC, REG_ECX, 12},
    {CPU_CX16, LEAF_BASIC, REG_ECX, 13},
    {CPU_SSE4_1, LEAF_BASIC, REG_ECX, 19},
    {CPU_SSE4_2, LEAF_BASIC, REG_ECX, 20},
    {CPU_MOVBE, LEAF_BASIC, REG_ECX, 22},
    {CPU_POPCNT, LEAF_BASIC, REG_ECX, 23},
    {CPU_XSAVE, LEAF_BASIC, REG_ECX, 26},
    {CPU_AVX, LEAF_BASIC, REG_ECX, 28},
    {CPU_F16C, LEAF_BASIC, REG_ECX, 29},
    {CPU_BMI1, LEAF_EXTENDED_FEATURES, REG_EBX, 3},
    {CPU_AVX2, LEAF_EXTENDED_FEATURES, REG_EBX, 5},
    {CPU_BMI2, LEAF_EXTENDED_FEATURES, REG_EBX, 8},
    {CPU_AVX512F, LEAF_EXTENDED_FEATURES, REG_EBX, 16},
    {CPU_AVX512DQ, LEAF_EXTENDED_FEATURES, REG_EBX, 17},
    {CPU_AVX512CD, LEAF_EXTENDED_FEATURES, REG_EBX, 28},
    {CPU_AVX512BW, LEAF_EXTENDED_FEATURES, REG_EBX, 30},
    {CPU_AVX512VL, LEAF_EXTENDED_FEATURES, REG_EBX, 31},
    {CPU_LAHF_SAHF, LEAF_AMD_FEATURES, REG_ECX, 0},
    {CPU_LZCNT, LEAF_AMD_FEATURES, REG_ECX, 5},
};
constexpr int OSXSAVE_BIT = 27;  // leaf 1, ecx: the system has turned XGETBV on

// The register states the system saves at a switch of tasks (XCR0): without them, a program's
// vector registers would be lost, and the processor refuses the instructions.
constexpr uint64_t XCR0_SSE_AVX = 0x6;      // XMM and the upper halves of YMM
constexpr uint64_t XCR0_AVX512 = 0xe0;      // the opmask registers and the upper ZMM registers
constexpr uint32_t AVX_STATE_FEATURES = CPU_AVX | CPU_AVX2 | CPU_FMA | CPU_F16C;
constexpr uint32_t AVX512_STATE_FEATURES = CPU_AVX512F | CPU_AVX512BW | CPU_AVX512CD | CPU_AVX512DQ | CPU_AVX512VL;

// The four registers of a CPUID leaf (sub-leaf 0), zeros where the processor has no such leaf.
void read_leaf(unsigned leaf, unsigned regs[4]) {
    regs[0] = regs[1] = regs[2] = regs[3] = 0;
    __get_cpuid_count(leaf, 0, &regs[0], &regs[1], &regs[2], &regs[3]);
}

uint64_t read_xcr0() {
    uint32_t low, high;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (uint64_t(high) << 32) | low;
}
#endif

// Appends text to out (size bytes) at *length, keeping out ended by '\0'.
void append(char* out, int size, int* length, const char* text) {
    while (*text && *length < size - 1) out[(*length)++] = *text++;
    out[*length] = '\0';
}

// The features of mask by name, separated by ", ".
void append_features(char* out, int size, int* length, uint32_t mask) {
    bool first = true;
    for (const CpuFeatureName& f : CPU_FEATURE_NAMES) {
        if (!(mask & f.bit)) continue;
        if (!first) append(out, size, length, ", ");
        append(out, size, length, f.name);
        first = false;
    }
}

constexpr int MESSAGE_SIZE = 512;

// Ends the program with the message when the processor lacks a feature of the build. Runs before
// the program's other static constructors (priority 101, the first that programs may use).
__attribute__((constructor(101))) void check_processor_level() {
    char message[MESSAGE_SIZE];
    if (cpu_level_message(cpu_build_level, cpu_build_features, cpu_features_present(), message, MESSAGE_SIZE) == 0)
        return;
    std::fputs(message, stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
    std::_Exit(CPU_LEVEL_EXIT_CODE);
}

}  // namespace

uint32_t cpu_features_present() {
#if defined(__x86_64__)
    uint32_t present = 0;
    unsigned basic[4], extended[4], amd[4];
    read_leaf(LEAF_BASIC, basic);
    read_leaf(LEAF_EXTENDED_FEATURES, extended);
    read_leaf(LEAF_AMD_FEATURES, amd);
    for (const CpuidBit& b : CPUID_BITS) {
        const unsigned* regs = b.leaf == LEAF_BASIC ? basic : b.leaf == LEAF_EXTENDED_FEATURES ? extended : amd;
        if (regs[b.reg] & (1u << b.bit)) present |= b.feature;
    }
    const uint64_t xcr0 = (basic[REG_ECX] & (1u << OSXSAVE_BIT)) ? read_xcr0() : 0;
    if ((xcr0 & XCR0_SSE_AVX) != XCR0_SSE_AVX) present &= ~(AVX_STATE_FEATURES | AVX512_STATE_FEATURES);
    if ((xcr0 & XCR0_AVX512) != XCR0_AVX512) present &= ~AVX512_STATE_FEATURES;
    return present;
#else
    return 0;
#endif
}

int cpu_level_message(const char* level, uint32_t required, uint32_t present, char* out, int size) {
    int length = 0;
    out[0] = '\0';
    const uint32_t missing = required & ~present;
    if (missing == 0) return 0;
    int count = 0;
    for (const CpuFeatureName& f : CPU_FEATURE_NAMES) count += (missing & f.bit) != 0;
    append(out, size, &length, "Corvinet ");
    append(out, size, &length, level);
    append(out, size, &length, " build: this processor lacks ");
    append_features(out, size, &length, missing);
    append(out, size, &length, "; use the ");
    const char* runs_here = CPU_LEVELS[0].name;
    for (const CpuLevel& l : CPU_LEVELS)
        if ((l.features & ~present) == 0) runs_here = l.name;
    append(out, size, &length, runs_here);
    append(out, size, &length, " build");
    return count;
}
