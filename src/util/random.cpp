/*
 * Steps a 64-bit counter by a fixed odd increment and scrambles each new value into an output, so
 * one word is the whole state.
 */
#include "util/random.h"

namespace {

constexpr uint64_t SPLITMIX_INCREMENT = 0x9e3779b97f4a7c15ull;

uint64_t splitmix64(uint64_t* state) {
    uint64_t z = (*state += SPLITMIX_INCREMENT);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

}  // namespace

GameRandom::GameRandom(uint64_t seed, uint64_t stream) {
    uint64_t mix = seed;
    state_ = splitmix64(&mix) ^ (stream * SPLITMIX_INCREMENT);
    splitmix64(&state_);
}

uint64_t GameRandom::next() { return splitmix64(&state_); }

// The high 32 bits act as a fraction of bound: 0x80000000 with bound 10 gives 5.
uint32_t GameRandom::below(uint32_t bound) { return uint32_t((next() >> 32) * bound >> 32); }
