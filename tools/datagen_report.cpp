/*
 * Builds the text a datagen run shows: its help, progress lines on standard error and a closing
 * summary on standard output. The printing functions read a DatagenTally, whose add() counts this
 * run's games, while its *_before fields carry what the file already held. Totals for the file add
 * the two; speed, time left and results come from this run alone, because the elapsed time covers
 * nothing earlier. Times are milliseconds on one clock, passed in as now and compared with
 * start_ms.
 */
#include "tools/datagen_report.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>

#include "selfplay/selfplay.h"

namespace {

constexpr int64_t MS_PER_SECOND = 1000;

}  // namespace

const char* const DATAGEN_USAGE =
    "usage: corvinet-tools datagen --out FILE [--games N] [--nodes N] [--concurrency N] [--seed S]\n"
    "         [--random-plies N] [--book EPD] [--chess960] [--hash MB] [--nnue | --net FILE]\n";

std::string datagen_help() {
    // The numbers printed below are read from a default-constructed settings object, so the help
    // follows a change of those defaults.
    const SelfPlaySettings defaults;
    return std::string(DATAGEN_USAGE) +
           "Games of the engine against itself at a fixed number of nodes a move, written as training data\n"
           "(corvinet-tools data reads it). A game depends only on the seed and its number, so any\n"
           "concurrency writes the same file, and a run stopped at any moment resumes where its file ends.\n"
           "  --out FILE          the data file: a run appends to it and resumes where it ends (the settings\n"
           "                      are kept in FILE.run; a resumed run must have the same)\n"
           "  --games N           games the file holds at the end, 1..4294967295 (default: until stopped)\n"
           "  --nodes N           nodes searched for a move, 1..100000000 (default " +
           std::to_string(defaults.nodes) +
           ")\n"
           "  --concurrency N     games played at once, each on a thread and an engine of its own, 1.." +
           std::to_string(DATAGEN_MAX_CONCURRENCY) +
           "\n"
           "                      (default 1)\n"
           "  --seed S            the run's seed, 0..18446744073709551615 (default " +
           std::to_string(defaults.seed) +
           ")\n"
           "  --random-plies N    random legal plies played first, 0..100 (default " +
           std::to_string(defaults.random_plies) +
           ")\n"
           "  --book EPD          each game starts from a random line of this EPD or FEN file\n"
           "                      (default: the start position)\n"
           "  --chess960          the book's positions follow the Chess960 castling rules (default: off)\n"
           "  --hash MB           each engine's transposition table in megabytes, 1..4096 (default " +
           std::to_string(DATAGEN_DEFAULT_HASH_MB) +
           ")\n"
           "  --nnue              the games are played with the learned evaluation's built-in net\n"
           "                      (default: the hand-tuned evaluation)\n"
           "  --net FILE          the games are played with the learned evaluation and this net\n"
           "A progress line goes to standard error at the start and every 10 seconds, the summary to\n"
           "standard output at the end. Ctrl-C (or SIGTERM) stops the run: the whole games are kept, the\n"
           "summary printed, and the same command resumes the run (exit code 130).\n";
}

// The result indexes results directly, so it must be 0, 1 or 2. One call per game keeps the sum of
// results equal to games.
void DatagenTally::add(size_t game_positions, int result) {
    games++;
    positions += game_positions;
    results[result]++;
}

// Returns 0 until the clock has moved past start_ms, which avoids dividing by zero on the first
// line. 5000 positions in 2000 ms give 5000 * 1000 / 2000 = 2500 a second.
double DatagenTally::rate(int64_t now) const {
    return now > start_ms ? double(positions) * MS_PER_SECOND / double(now - start_ms) : 0.0;
}

// Drops the fraction of a second and lets the hours grow without wrapping into days: 3725000 ms is
// 3725 s, so 1 hour, 62 % 60 = 2 minutes and 5 seconds, "1:02:05".
std::string clock_text(int64_t ms) {
    const int64_t s = ms / MS_PER_SECOND;
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64 ":%02d:%02d", s / 3600, int(s / 60 % 60), int(s % 60));
    return text;
}

void print_datagen_progress(const DatagenTally& tally, uint64_t target_games, int64_t now) {
    const uint64_t games = tally.games_before + tally.games;
    const int64_t elapsed = now - tally.start_ms;
    std::string left = "-";
    // Scales this run's time per game to the games still missing. With 200 games before, 50 added
    // in 60000 ms and a target of 1000, 750 remain: 60000 * 750 / 50 = 900000 ms, "0:15:00". With
    // no target, or before this run's first game, there is nothing to scale and "-" stays.
    if (target_games > 0 && tally.games > 0)
        left = clock_text(int64_t(double(elapsed) * double(target_games - games) / double(tally.games)));
    char target[32] = "";
    if (target_games > 0) std::snprintf(target, sizeof target, "/%" PRIu64, target_games);
    std::fprintf(stderr, "datagen: games %" PRIu64 "%s  positions %" PRIu64 "  %.0f positions/s  elapsed %s  left %s\n",
                 games, target, tally.positions_before + tally.positions, tally.rate(now), clock_text(elapsed).c_str(),
                 left.c_str());
}

void print_datagen_summary(const DatagenTally& tally, const std::string& path, int64_t now) {
    std::error_code error;
    // The error_code overload reports a failure without throwing; the size is then meaningless, so
    // the ratio below prints 0.00 instead.
    const uintmax_t bytes = std::filesystem::file_size(path, error);
    const uint64_t positions = tally.positions_before + tally.positions;
    std::printf("datagen %s: %" PRIu64 " games, %" PRIu64 " positions in the file (%.2f bytes a position)\n",
                path.c_str(), tally.games_before + tally.games, positions,
                positions && !error ? double(bytes) / double(positions) : 0.0);
    std::printf("this run: %" PRIu64 " games (White won %" PRIu64 ", drawn %" PRIu64 ", Black won %" PRIu64
                "), %" PRIu64 " positions, %.1f plies a game, %s, %.0f positions/s\n",
                tally.games, tally.results[RESULT_WHITE_WINS], tally.results[RESULT_DRAW],
                tally.results[RESULT_BLACK_WINS], tally.positions,
                tally.games ? double(tally.positions) / double(tally.games) : 0.0,
                clock_text(now - tally.start_ms).c_str(), tally.rate(now));
    // Redirected standard output is usually block-buffered; flushing hands the summary over now
    // rather than at exit.
    std::fflush(stdout);
}
