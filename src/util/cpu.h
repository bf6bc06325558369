// Processor levels: the instruction-set features a build was compiled to use, and the check at
// start-up that the processor running it has them. A build for a level its processor lacks says so
// in one line on standard output and ends with CPU_LEVEL_EXIT_CODE, instead of dying on the first
// instruction the processor does not know.
//
// The check (util/cpu_check.cpp) is compiled for the plain x86-64 level whatever the build's level,
// and runs before any other start-up code of the program. It is linked into each program on its
// own, not through the core library.
#pragma once

#include <cstdint>

// The x86-64 features that the levels above the baseline add, one bit each.
constexpr uint32_t CPU_CX16 = 1u << 0;
constexpr uint32_t CPU_LAHF_SAHF = 1u << 1;
constexpr uint32_t CPU_POPCNT = 1u << 2;
constexpr uint32_t CPU_SSE3 = 1u << 3;
constexpr uint32_t CPU_SSSE3 = 1u << 4;
constexpr uint32_t CPU_SSE4_1 = 1u << 5;
constexpr uint32_t CPU_SSE4_2 = 1u << 6;
constexpr uint32_t CPU_AVX = 1u << 7;
constexpr uint32_t CPU_AVX2 = 1u << 8;
constexpr uint32_t CPU_BMI1 = 1u << 9;
constexpr uint32_t CPU_BMI2 = 1u << 10;
constexpr uint32_t CPU_F16C = 1u << 11;
constexpr uint32_t CPU_FMA = 1u << 12;
constexpr uint32_t CPU_LZCNT = 1u << 13;
constexpr uint32_t CPU_MOVBE = 1u << 14;
constexpr uint32_t CPU_XSAVE = 1u << 15;
constexpr uint32_t CPU_AVX512F = 1u << 16;
constexpr uint32_t CPU_AVX512BW = 1u << 17;
constexpr uint32_t CPU_AVX512CD = 1u << 18;
constexpr uint32_t CPU_AVX512DQ = 1u << 19;
constexpr uint32_t CPU_AVX512VL = 1u << 20;

// A feature's bit and the name it has in processor documentation and in the start-up message.
struct CpuFeatureName {
    uint32_t bit;
    const char* name;
};
inline constexpr CpuFeatureName CPU_FEATURE_NAMES[] = {
    {CPU_CX16, "CX16"},         {CPU_LAHF_SAHF, "LAHF-SAHF"}, {CPU_POPCNT, "POPCNT"},
    {CPU_SSE3, "SSE3"},         {CPU_SSSE3, "SSSE3"},         {CPU_SSE4_1, "SSE4.1"},
    {CPU_SSE4_2, "SSE4.2"},     {CPU_AVX, "AVX"},             {CPU_AVX2, "AVX2"},
    {CPU_BMI1, "BMI1"},         {CPU_BMI2, "BMI2"},           {CPU_F16C, "F16C"},
    {CPU_FMA, "FMA"},           {CPU_LZCNT, "LZCNT"},         {CPU_MOVBE, "MOVBE"},
    {CPU_XSAVE, "XSAVE"},       {CPU_AVX512F, "AVX512F"},     {CPU_AVX512BW, "AVX512BW"},
    {CPU_AVX512CD, "AVX512CD"}, {CPU_AVX512DQ, "AVX512DQ"},   {CPU_AVX512VL, "AVX512VL"},
};

// The x86-64 levels, each with every feature of the one below it.
constexpr uint32_t CPU_LEVEL_V2_FEATURES =
    CPU_CX16 | CPU_LAHF_SAHF | CPU_POPCNT | CPU_SSE3 | CPU_SSSE3 | CPU_SSE4_1 | CPU_SSE4_2;
constexpr uint32_t CPU_LEVEL_V3_FEATURES = CPU_LEVEL_V2_FEATURES | CPU_AVX | CPU_AVX2 | CPU_BMI1 | CPU_BMI2 |
                                           CPU_F16C | CPU_FMA | CPU_LZCNT | CPU_MOVBE | CPU_XSAVE;
constexpr uint32_t CPU_LEVEL_V4_FEATURES =
    CPU_LEVEL_V3_FEATURES | CPU_AVX512F | CPU_AVX512BW | CPU_AVX512CD | CPU_AVX512DQ | CPU_AVX512VL;

// A level's name (as CORVINET_ARCH and the release files spell it) and its features.
struct CpuLevel {
    const char* name;
    uint32_t features;
};
// From the lowest level up.
inline constexpr CpuLevel CPU_LEVELS[] = {
    {"x86-64", 0},
    {"x86-64-v2", CPU_LEVEL_V2_FEATURES},
    {"x86-64-v3", CPU_LEVEL_V3_FEATURES},
    {"x86-64-v4", CPU_LEVEL_V4_FEATURES},
};

// The exit code of a program started on a processor that lacks features of its build.
constexpr int CPU_LEVEL_EXIT_CODE = 1;

// The features this build was compiled to use: those of its level, or for a "native" build those
// of the processor it was built on (as far as the bits above go); 0 on other processors than x86-64.
extern const uint32_t cpu_build_features;
// The name of this build's processor level ("x86-64-v3", "native", "armv8-a", ...).
extern const char* const cpu_build_level;

// The features above that the running processor has and its system supports (the vector
// registers of AVX and AVX-512 saved by the system); 0 on other processors than x86-64.
uint32_t cpu_features_present();

// Writes into out (size bytes, always ended by '\0') the one line, without its line end, that
// tells why a build of the named level, which needs the features `required`, cannot run on a
// processor with the features `present`: the features it lacks, and the highest level that runs
// there. Returns the number of missing features (0: the build runs there, and out is "").
int cpu_level_message(const char* level, uint32_t required, uint32_t present, char* out, int size);
