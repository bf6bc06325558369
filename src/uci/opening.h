// Openings for games played to train the engine: a start position (the standard one or a line of
// an opening file), a few random legal plies, and a search at a node budget that turns away the
// openings already decided. Self-play games (selfplay/selfplay.h) and the "genfens" command
// (uci/genfens.h) both draw their openings here, so both give the same kind of openings.
#pragma once

#include <string>
#include <vector>

#include "board/types.h"
#include "uci/budget_search.h"
#include "util/random.h"

// Openings whose score after the random plies is beyond this are drawn again: the game would be
// decided before it began.
constexpr int OPENING_SCORE_LIMIT = 1000;
// Openings drawn before the last playable one is taken whatever its score.
constexpr int OPENING_ATTEMPTS = 100;

// How openings are drawn.
struct OpeningRecipe {
    const std::vector<std::string>* book = nullptr;  // FENs, one chosen per opening; none: the start position
    bool chess960 = false;  // the book's FENs follow the Chess960 castling rules
    int random_plies = 8;   // random legal plies after the start position or the book's line
    int check_nodes = 5000; // node budget of the search that judges an opening
};

// One opening and the judging search's verdict on it.
struct Opening {
    Position pos;
    SearchOutcome check = {0, 0};  // the search of pos (side to move's view)
};

// Draws an opening with random: a start position (the book's lines chosen at random), the random
// plies, then the search at the recipe's node budget; drawn again while the game ended on the way
// or the score is beyond OPENING_SCORE_LIMIT, up to OPENING_ATTEMPTS times, after which the last
// opening with a legal move to play is taken whatever its score. False when no attempt gave such
// an opening (a book of finished or refused positions only). The judging searches are engine's.
bool draw_opening(Engine& engine, const OpeningRecipe& recipe, GameRandom* random, Opening* opening);
