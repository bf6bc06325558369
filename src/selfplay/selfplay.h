// Self-play games for training data: the engine plays both sides at a fixed node count per move,
// from an opening made of random legal plies (or a line of an opening file), and each game is
// adjudicated as soon as its result is clear. A game depends only on the settings and its number:
// the search starts from cleared tables, so the same game comes out on any worker, in any order.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/options.h"
#include "learn/game_record.h"

struct SelfPlaySettings {
    uint64_t seed = 1;
    int nodes = 5000;        // per move (checked every NODE_BUDGET_POLL_INTERVAL nodes, uci/budget_search.h)
    int random_plies = 8;    // random legal plies after the start position (or the opening's)
    std::vector<std::string> openings;  // FENs to start from, one chosen per game; empty: the start position
    bool chess960 = false;   // the openings follow the Chess960 castling rules
};

// A side is adjudicated the winner once the score (White's side) has stayed at or beyond this for
// WIN_ADJUDICATION_PLIES plies in a row, the searches of both sides agreeing.
constexpr int WIN_ADJUDICATION_SCORE = 1000;
constexpr int WIN_ADJUDICATION_PLIES = 6;
// A game is adjudicated drawn once, from DRAW_ADJUDICATION_START_PLY on, the score has stayed
// within +-DRAW_ADJUDICATION_SCORE for DRAW_ADJUDICATION_PLIES plies in a row.
constexpr int DRAW_ADJUDICATION_START_PLY = 80;
constexpr int DRAW_ADJUDICATION_SCORE = 10;
constexpr int DRAW_ADJUDICATION_PLIES = 12;
// Longer games are ended as draws.
constexpr int SELFPLAY_MAX_PLIES = 400;

class Engine;

// The options of an engine that plays self-play games: the bench's (bench_options of uci/bench.h)
// with a transposition table of hash_mb megabytes; with use_nnue the games are searched with the
// learned evaluation, the net of the engine that plays them (Engine::net).
EngineOptions selfplay_options(int hash_mb, bool use_nnue = false);

// Plays game number `index` of the run the settings describe with engine (of selfplay_options),
// its tables emptied first: its opening is drawn (uci/opening.h) with the GameRandom of the run's
// seed and the game's number as its stream. The searches print nothing (the calling thread's
// console is off while it plays).
GameRecord play_selfplay_game(Engine& engine, const SelfPlaySettings& settings, uint64_t index);
// The same game, given up between two moves once stop is raised: false then, with *game as far as
// it went; true with the whole game.
bool play_selfplay_game(Engine& engine, const SelfPlaySettings& settings, uint64_t index,
                        const std::atomic<bool>& stop, GameRecord* game);

