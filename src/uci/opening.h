// Openings for games played to train the engine: a start position (the standard one or a line of
// an opening file), a few random legal plies, and a search at a node budget that turns away the
// openings already decided. Self-play games (learn/selfplay.h) and the "genfens" command
// (uci/genfens.h) both draw their openings here, so both give the same kind of openings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/types.h"

// Openings whose score after the random plies is beyond this are drawn again: the game would be
// decided before it began.
constexpr int OPENING_SCORE_LIMIT = 1000;
// Openings drawn before the last playable one is taken whatever its score.
constexpr int OPENING_ATTEMPTS = 100;
// Nodes between two checks of the node budget of a search at a node budget.
constexpr int64_t NODE_BUDGET_POLL_INTERVAL = 256;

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

// What a search at a node budget says of a position: its move and its score for the side to move.
struct SearchOutcome {
    Move move;
    int score;
};

class Engine;

// Searches pos with the engine at a budget of nodes, with its options, reading no input: the move
// and score of the last iteration finished within the budget; when the budget ends even the first
// iteration, that first iteration's, searched to its end. Move 0 when pos has no legal move.
// Prints what the search prints: callers search on a silenced thread (log_quiet_thread) or turn
// the console off around it.
SearchOutcome search_at_node_budget(Engine& engine, const Position* pos, int nodes);

// Plays a legal move on pos as a game does (the key history cut at irreversible moves).
void play_game_move(Position* pos, Move move);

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

// True when text is a position an opening can start from: read_fen (by the Chess960 rules when
// chess960 is set) accepts it, and the side to move cannot take the other king.
bool opening_position_usable(const char* text, bool chess960);
// Removes the FENs that opening_position_usable refuses, keeping the order of the others;
// returns how many were removed.
size_t keep_usable_openings(std::vector<std::string>* fens, bool chess960);

// Reads the FENs of an EPD or FEN file (one position a line: its first four fields, with any
// operations after them dropped). False, with the reason in *error, when it is not a regular
// file (a device or pipe could be endless), cannot be read or holds no position.
bool read_opening_file(const char* path, std::vector<std::string>* fens, std::string* error);
