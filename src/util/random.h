// The pseudo-random numbers of self-play, the openings, training and the data tools: one
// splitmix64 stream per (seed, stream number), so that every game, opening or epoch of a run has
// its own and the same seed gives the same numbers on any machine.
#pragma once

#include <cstdint>

// A stream of pseudo-random numbers (splitmix64): seeded from all 64 bits of a seed and from a
// stream number, so that every game (or opening) of a run has its own.
class GameRandom {
public:
    GameRandom(uint64_t seed, uint64_t stream);
    uint64_t next();
    // Uniform in [0, bound), bound > 0.
    uint32_t below(uint32_t bound);

private:
    uint64_t state_;
};
