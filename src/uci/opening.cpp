/*
 * Makes an opening by playing random moves from a book line or the start position and scoring the
 * result with a short search. Both the choice of line and the moves draw from the caller's random
 * stream, so a changed order of draws changes the openings a seed gives.
 */
#include "uci/opening.h"

#include <cstdlib>

#include "board/draw.h"
#include "board/fen.h"
#include "movegen/legal.h"

namespace {

// Plays up to `plies` random legal moves on pos; false when the game ended on the way or at the
// end.
bool play_random_plies(Position* pos, int plies, GameRandom* random) {
    for (int i = 0; i < plies; i++) {
        MoveList list;
        gen_legal(pos, &list, 0);
        // Also keeps below() from being asked for a number out of none.
        if (list.count == 0) return false;
        play_game_move(pos, list.items[random->below(uint32_t(list.count))].move);
    }
    MoveList list;
    gen_legal(pos, &list, 0);
    return list.count > 0 && !is_draw_by_rule(pos);
}

}  // namespace

bool draw_opening(Engine& engine, const OpeningRecipe& recipe, GameRandom* random, Opening* opening) {
    const bool from_book = recipe.book && !recipe.book->empty();
    bool found = false;
    for (int attempt = 0; attempt < OPENING_ATTEMPTS; attempt++) {
        const char* fen =
            from_book ? (*recipe.book)[random->below(uint32_t(recipe.book->size()))].c_str() : START_FEN;
        Position pos;
        if (!read_position(&pos, fen, recipe.chess960)) continue;
        if (!play_random_plies(&pos, recipe.random_plies, random)) continue;
        const SearchOutcome check = search_at_node_budget(engine, &pos, recipe.check_nodes);
        if (check.move == 0) continue;
        // Stored before the score test: if no attempt comes within the limit, the last playable
        // one is returned as found.
        opening->pos = pos;
        opening->check = check;
        found = true;
        if (std::abs(check.score) <= OPENING_SCORE_LIMIT) break;
    }
    return found;
}
