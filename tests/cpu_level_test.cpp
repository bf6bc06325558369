// The processor levels: the start-up line of a build that cannot run, the levels' features, and
// the features this build and this processor have.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "util/cpu.h"

namespace {

constexpr int MESSAGE_SIZE = 512;

std::string message_for(const char* level, uint32_t required, uint32_t present, int* missing) {
    char out[MESSAGE_SIZE];
    *missing = cpu_level_message(level, required, present, out, MESSAGE_SIZE);
    return out;
}

TEST(CpuLevel, MessageNamesWhatIsMissingAndTheLevelThatRuns) {
    struct Case {
        const char* level;
        uint32_t required;
        uint32_t present;
        int missing;
        const char* line;
    };
    const Case cases[] = {
        // A build that runs: no line.
        {"x86-64-v3", CPU_LEVEL_V3_FEATURES, CPU_LEVEL_V3_FEATURES, 0, ""},
        {"x86-64", 0, 0, 0, ""},
        {"x86-64-v2", CPU_LEVEL_V2_FEATURES, CPU_LEVEL_V4_FEATURES, 0, ""},
        // A v4 build on a v3 processor.
        {"x86-64-v4", CPU_LEVEL_V4_FEATURES, CPU_LEVEL_V3_FEATURES, 5,
         "Corvinet x86-64-v4 build: this processor lacks AVX512F, AVX512BW, AVX512CD, AVX512DQ, AVX512VL; "
         "use the x86-64-v3 build"},
        // A v3 build where the system does not save the AVX registers: AVX, AVX2, F16C, FMA gone.
        {"x86-64-v3", CPU_LEVEL_V3_FEATURES, CPU_LEVEL_V3_FEATURES & ~(CPU_AVX | CPU_AVX2 | CPU_F16C | CPU_FMA), 4,
         "Corvinet x86-64-v3 build: this processor lacks AVX, AVX2, F16C, FMA; use the x86-64-v2 build"},
        // A v2 build on a processor of the first x86-64 generation.
        {"x86-64-v2", CPU_LEVEL_V2_FEATURES, CPU_SSE3 | CPU_CX16, 5,
         "Corvinet x86-64-v2 build: this processor lacks LAHF-SAHF, POPCNT, SSSE3, SSE4.1, SSE4.2; "
         "use the x86-64 build"},
        // A native build with one feature beyond the levels' order.
        {"native", CPU_LEVEL_V2_FEATURES | CPU_BMI2, CPU_LEVEL_V2_FEATURES, 1,
         "Corvinet native build: this processor lacks BMI2; use the x86-64-v2 build"},
    };
    for (const Case& c : cases) {
        int missing = -1;
        EXPECT_EQ(message_for(c.level, c.required, c.present, &missing), c.line) << c.level;
        EXPECT_EQ(missing, c.missing) << c.level;
    }
}

TEST(CpuLevel, MessageIsCutToTheBufferAndStaysEnded) {
    char out[16];
    const int missing = cpu_level_message("x86-64-v4", CPU_LEVEL_V4_FEATURES, 0, out, sizeof out);
    EXPECT_EQ(missing, 21);
    EXPECT_EQ(std::string(out), "Corvinet x86-64");
}

TEST(CpuLevel, EachLevelHoldsTheOneBelowAndEveryFeatureHasAName) {
    for (size_t i = 1; i < sizeof CPU_LEVELS / sizeof CPU_LEVELS[0]; i++) {
        EXPECT_EQ(CPU_LEVELS[i].features & CPU_LEVELS[i - 1].features, CPU_LEVELS[i - 1].features) << i;
        EXPECT_NE(CPU_LEVELS[i].features, CPU_LEVELS[i - 1].features) << i;
    }
    uint32_t named = 0;
    for (const CpuFeatureName& f : CPU_FEATURE_NAMES) {
        EXPECT_EQ(named & f.bit, 0u) << f.name;  // each bit named once
        named |= f.bit;
    }
    EXPECT_EQ(named, CPU_LEVEL_V4_FEATURES);
}

TEST(CpuLevel, ThisProcessorHasWhatThisBuildUses) {
    // The tests run, so the check at start-up passed: the processor has every feature of the build.
    EXPECT_EQ(cpu_build_features & ~cpu_features_present(), 0u);
    EXPECT_FALSE(std::string(cpu_build_level).empty());
#if defined(__x86_64__) && defined(__AVX2__)
    EXPECT_NE(cpu_build_features & CPU_AVX2, 0u);
#endif
#if defined(__x86_64__)
    // The processors the tests run on are of the second level at least: detection finds them.
    EXPECT_EQ(cpu_features_present() & CPU_LEVEL_V2_FEATURES, CPU_LEVEL_V2_FEATURES);
#endif
}

}  // namespace
