// corvinet-tools datagen's messages: its usage and help, the progress lines on standard error and
// the summary at the end.
#pragma once

#include <cstdint>
#include <string>

#include "learn/game_record.h"

constexpr int DATAGEN_DEFAULT_HASH_MB = 16;  // each engine's transposition table
constexpr int DATAGEN_MAX_CONCURRENCY = 256;

// The usage lines (the arguments) and the help (the usage with every option, its range and its
// default).
extern const char* const DATAGEN_USAGE;
std::string datagen_help();

// What the data file held when the run started, and what the run has added.
struct DatagenTally {
    uint64_t games_before = 0;
    uint64_t positions_before = 0;
    uint64_t games = 0;  // written by this run
    uint64_t positions = 0;
    uint64_t results[3] = {0, 0, 0};  // this run's games by result (RESULT_WHITE_WINS ...)
    int64_t start_ms = 0;             // the clock time the run started (util/clock.h)

    // Counts a game of this many positions and this result (RESULT_WHITE_WINS ...) written by
    // this run.
    void add(size_t game_positions, int result);
    // This run's positions per second at the clock time now.
    double rate(int64_t now) const;
};

// "h:mm:ss" of a number of milliseconds.
std::string clock_text(int64_t ms);

// One progress line on standard error: games in the file (of target_games when not 0), positions,
// positions per second, the time elapsed and the time left.
void print_datagen_progress(const DatagenTally& tally, uint64_t target_games, int64_t now);

// The summary on standard output: the file's games and positions (and bytes a position), then this
// run's games by result, positions, plies a game, time and positions per second.
void print_datagen_summary(const DatagenTally& tally, const std::string& path, int64_t now);
