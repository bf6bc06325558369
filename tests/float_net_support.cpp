/*
 * Supplies repeatable inputs from a seed: a rescaled fresh net, and packed positions taken before
 * each move of random games.
 */
#include "float_net_support.h"

#include "board/draw.h"
#include "board/fen.h"
#include "learn/game_record.h"
#include "movegen/legal.h"
#include "uci/uci.h"
#include "util/random.h"

FloatNet spread_net(uint64_t seed, NetShape shape) {
    FloatNet net(shape);
    init_float_net(&net, seed);
    const FloatLayout& layout = net.layout;
    // The ends of both weight loops rely on the layout placing each bias block directly after its
    // weights.
    for (size_t i = layout.feature_weights; i < layout.feature_bias; i++) net.values[i] *= 4.0f;
    for (int i = 0; i < net.hidden(); i++) net.feature_bias()[i] = 0.4f;
    for (size_t i = layout.output_weights; i < layout.output_bias; i++) net.values[i] *= 10.0f;
    for (int bucket = 0; bucket < NNUE_OUTPUT_BUCKETS; bucket++) net.output_bias(bucket) = 0.05f;
    return net;
}

std::vector<TrainingPosition> random_game_positions(uint64_t seed, int games, int plies) {
    build_static_tables();
    std::vector<TrainingPosition> positions;
    for (int game = 0; game < games; game++) {
        // Each game has its own stream, so asking for more games leaves the earlier ones
        // unchanged.
        GameRandom random(seed, uint64_t(game));
        Position pos;
        read_fen(&pos, START_FEN);
        for (int ply = 0; ply < plies; ply++) {
            MoveList list;
            gen_legal(&pos, &list, 0);
            if (list.count == 0) break;
            const int number = int(positions.size());
            // Scores run from -300 to 300 and results from 0 to 2: number 601 gets -300 and 1.
            positions.push_back(pack_training_position(&pos, number % 601 - 300, number % 3));
            play_game_move(&pos, list.items[random.below(uint32_t(list.count))].move);
        }
    }
    return positions;
}
