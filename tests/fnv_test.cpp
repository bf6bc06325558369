// FNV-1a, 64 bits: the published values, a hash continued over several pieces, and the word
// mixing the trainer's record of its data uses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "util/fnv.h"

namespace {

TEST(Fnv1a, PublishedValues) {
    const struct {
        const char* text;
        uint64_t hash;
    } cases[] = {
        {"", 0xcbf29ce484222325ull},
        {"a", 0xaf63dc4c8601ec8cull},
        {"foobar", 0x85944171f73967e8ull},
    };
    for (const auto& c : cases) EXPECT_EQ(fnv1a_bytes(c.text, std::strlen(c.text)), c.hash) << '"' << c.text << '"';
}

TEST(Fnv1a, AHashContinuesOverPieces) {
    const std::string whole = "the knight on f5";
    for (size_t cut = 0; cut <= whole.size(); cut++) {
        const uint64_t first = fnv1a_bytes(whole.data(), cut);
        EXPECT_EQ(fnv1a_bytes(whole.data() + cut, whole.size() - cut, first), fnv1a_bytes(whole.data(), whole.size()))
            << cut;
    }
}

// Mixing byte values one by one is the hash of the bytes; a whole word is one step, which differs.
TEST(Fnv1a, MixingValues) {
    const unsigned char bytes[] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    uint64_t by_bytes = FNV_OFFSET_BASIS;
    for (unsigned char b : bytes) by_bytes = fnv1a_mix(by_bytes, b);
    EXPECT_EQ(by_bytes, fnv1a_bytes(bytes, sizeof bytes));
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    EXPECT_EQ(fnv1a_mix(FNV_OFFSET_BASIS, word), (FNV_OFFSET_BASIS ^ word) * FNV_PRIME);
    EXPECT_NE(fnv1a_mix(FNV_OFFSET_BASIS, word), by_bytes);
    static_assert(fnv1a_mix(0, 1) == FNV_PRIME, "the mix is exclusive-or, then multiplication");
}

}  // namespace
