#include "selfplay/selfplay.h"

#include <cstdlib>

#include "board/draw.h"
#include "board/fen.h"
#include "engine/engine.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "uci/bench.h"
#include "uci/budget_search.h"
#include "uci/opening.h"
#include "util/log.h"
#include "util/random.h"

namespace {

// Counts plies in a row that meet a condition.
struct Streak {
    int length = 0;
    void update(bool holds) { length = holds ? length + 1 : 0; }
};

}  // namespace

EngineOptions selfplay_options(int hash_mb, bool use_nnue) {
    EngineOptions options = bench_options(uint64_t(hash_mb));
    options.use_nnue = use_nnue;
    return options;
}

GameRecord play_selfplay_game(Engine& engine, const SelfPlaySettings& settings, uint64_t index) {
    const std::atomic<bool> never{false};
    GameRecord game;
    play_selfplay_game(engine, settings, index, never, &game);
    return game;
}

bool play_selfplay_game(Engine& engine, const SelfPlaySettings& settings, uint64_t index,
                        const std::atomic<bool>& stop, GameRecord* record) {
    ThreadConsoleOff quiet;  // the searches print nothing of their own
    GameRandom random(settings.seed, index);
    engine.clear_tables();

    // The opening: random plies from the start position or a line of the opening file, drawn
    // again while the game would be over or decided before it began.
    OpeningRecipe recipe;
    recipe.book = &settings.openings;
    recipe.chess960 = settings.chess960;
    recipe.random_plies = settings.random_plies;
    recipe.check_nodes = settings.nodes;
    Opening opening;
    GameRecord& game = *record;
    game = GameRecord{};
    game.chess960 = settings.chess960;
    game.result = RESULT_DRAW;
    if (!draw_opening(engine, recipe, &random, &opening)) {
        // No playable opening (every line of the book ended in the random plies): an empty game.
        game.fen = START_FEN;
        return true;
    }
    Position& pos = opening.pos;

    game.fen = write_fen_with_counters(&pos, 1).text;

    Streak white_ahead, black_ahead, level;
    SearchOutcome found = opening.check;
    for (int ply = 0;; ply++) {
        MoveList list;
        gen_legal(&pos, &list, 0);
        if (list.count == 0) {
            if (in_check(&pos)) game.result = pos.side == WHITE ? RESULT_BLACK_WINS : RESULT_WHITE_WINS;
            break;
        }
        if (is_draw_by_rule(&pos) || lacks_mating_material(&pos) || ply >= SELFPLAY_MAX_PLIES) break;
        if (stop.load(std::memory_order_relaxed)) return false;
        if (ply > 0) found = search_at_node_budget(engine, &pos, settings.nodes);
        if (found.move == 0) break;  // cannot happen with a legal move to play; ends the game safely
        const int white_score = pos.side == WHITE ? found.score : -found.score;
        game.plies.push_back(GamePly{encode_game_move(found.move), int16_t(white_score)});

        white_ahead.update(white_score >= WIN_ADJUDICATION_SCORE);
        black_ahead.update(white_score <= -WIN_ADJUDICATION_SCORE);
        level.update(ply >= DRAW_ADJUDICATION_START_PLY && std::abs(white_score) <= DRAW_ADJUDICATION_SCORE);
        if (white_ahead.length >= WIN_ADJUDICATION_PLIES) {
            game.result = RESULT_WHITE_WINS;
            break;
        }
        if (black_ahead.length >= WIN_ADJUDICATION_PLIES) {
            game.result = RESULT_BLACK_WINS;
            break;
        }
        if (level.length >= DRAW_ADJUDICATION_PLIES) break;
        play_game_move(&pos, found.move);
    }
    return true;
}
