// Nets and positions for the tests of the trainer's float net and its export.
#pragma once

#include <cstdint>
#include <vector>

#include "learn/float_net.h"
#include "learn/training_set.h"

// A net whose accumulators spread over (0, 1) and whose output is far from zero (hundreds of
// centipawns), so that every kind of parameter matters: the fresh net of the seed with its columns
// scaled up, its accumulator biases raised and its output weights enlarged; of the given shape.
FloatNet spread_net(uint64_t seed, NetShape shape = NNUE_DEFAULT_SHAPE);

// Positions of random games from the start position (every legal move alike, the same for a
// seed), packed with a score and result made up from their number: all sizes of armies.
std::vector<TrainingPosition> random_game_positions(uint64_t seed, int games, int plies);
