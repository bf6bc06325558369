// corvinet-tools match: engine against engine at a time control, each opening of an EPD file
// played with both colours, several games at once; the score with its rating difference.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "book/opening_file.h"
#include "tools/match_game.h"
#include "tools/match_pgn.h"
#include "tools/stop_signals.h"
#include "tools/tool_args.h"
#include "tools/tools.h"
#include "util/clock.h"
#include "util/random.h"

namespace {

// Plays a match between two engine commands and prints one line with the score, the rating
// difference and the faults. parse_args turns the command line into a MatchArgs that stays fixed
// afterwards, its openings already filtered, completed and, if asked, shuffled. One MatchRun is
// shared by the worker threads, which draw game numbers from an atomic counter and record finished
// games under a lock. The tally for the summary is taken once the workers are joined, so a
// requested stop still reports the games finished by then.
constexpr int MAX_CONCURRENCY = 256;
constexpr int ENGINES = 2;
constexpr double MS_PER_SECOND = 1000.0;
constexpr double MAX_TC_SECONDS = 86400.0;
constexpr double Z_95 = 1.96;      // the normal quantile of a two-sided 95% interval
constexpr double ELO_CAP = 9999;   // the rating difference written for a score of 0% or 100%
const char* const FEN_COUNTERS = " 0 1";  // the openings' fields after the first four

const char* const MATCH_USAGE =
    "usage: corvinet-tools match --engine CMD [--name N] [--option Name=Value]...\n"
    "                            --engine CMD [--name N] [--option Name=Value]...\n"
    "         --openings FILE.epd --games N [--tc SECONDS+INCREMENT] [--concurrency C] [--seed S]\n"
    "         [--pgn FILE] [--time-margin MS] [--max-plies N]\n"
    "  --engine CMD       an engine, run by /bin/sh -c CMD (give exactly two)\n"
    "  --name N           the name of the engine given last (default: its command's first word)\n"
    "  --option Name=Val  sent to the engine given last as \"setoption name Name value Val\"\n"
    "  --openings FILE    EPD or FEN lines; each opening is played twice, with colours swapped\n"
    "  --games N          games in all, even (the openings are used again when too few)\n"
    "  --tc B+I           B seconds for each side's game, I seconds added per move (default 5+0.05)\n"
    "  --concurrency C    games played at once, each with its own two processes (default 1)\n"
    "  --seed S           shuffles the openings with seed S (default: the order of the file)\n"
    "  --pgn FILE         writes every game there in PGN: SAN moves, each with its score, depth and time\n"
    "  --time-margin MS   lateness forgiven before a side loses on time (default 100)\n"
    "  --max-plies N      a game this long is a draw (default 400)\n";

// Filled by parse_args and then read by the workers without a lock, so nothing may change it while
// they run. The order of the engines matters: wins and losses are counted from the side of
// engines[0].
struct MatchArgs {
    std::vector<MatchEngineSetup> engines;
    std::string openings_path;
    // Whole FENs once parse_args has succeeded, and at least one of them: MatchRun::work takes a
    // remainder by their number.
    std::vector<std::string> openings;
    // 0 stands for a missing --games, since the option accepts nothing below 1.
    int games = 0;
    MatchRules rules;
    int concurrency = 1;
    // Kept apart from the seed because 0 is a seed that can be asked for, so the value alone
    // cannot show whether --seed was given.
    bool shuffle = false;
    uint64_t seed = 0;
    std::string pgn_path;
};

// "B+I" or "B" in seconds, as milliseconds.
bool parse_tc(const std::string& text, MatchRules* rules) {
    // Without a '+' the position is npos, the base is the whole text and the increment is "0":
    // "5+0.05" gives 5000 and 50 ms, "5" gives 5000 and 0 ms.
    const size_t plus = text.find('+');
    const std::string base = text.substr(0, plus);
    const std::string increment = plus == std::string::npos ? "0" : text.substr(plus + 1);
    char* end = nullptr;
    const double b = std::strtod(base.c_str(), &end);
    // The range is written as a negated "inside" test so that a NaN, which strtod accepts as text,
    // is refused too. *end is not 0 when characters follow the number, as in "5s".
    if (base.empty() || *end || !(b > 0 && b <= MAX_TC_SECONDS)) return false;
    const double i = std::strtod(increment.c_str(), &end);
    // The test for empty text is needed here: strtod reads "" as 0 with nothing left over, and 0
    // is a valid increment, so "5+" would otherwise pass.
    if (increment.empty() || *end || !(i >= 0 && i <= MAX_TC_SECONDS)) return false;
    rules->base_ms = int64_t(std::llround(b * MS_PER_SECOND));
    rules->increment_ms = int64_t(std::llround(i * MS_PER_SECOND));
    // A base below half a millisecond is positive in seconds but rounds to 0 ms, which is refused
    // here.
    return rules->base_ms > 0;
}

// The default name of an engine: the first word of its command without its folders, so " ./bin/foo
// -x" gives "foo". A command of blanks alone gives "engine".
std::string command_name(const std::string& command) {
    const size_t begin = command.find_first_not_of(" \t");
    if (begin == std::string::npos) return "engine";
    // When no blank follows the word, find_first_of returns npos and the length becomes huge;
    // substr cuts it at the end of the string.
    const std::string word = command.substr(begin, command.find_first_of(" \t", begin) - begin);
    const size_t slash = word.find_last_of("/\\");  // a path's folders, on Windows too
    return slash == std::string::npos ? word : word.substr(slash + 1);
}

// Returns false so that parse_args can report and give up in one statement.
bool fail(const char* message) {
    std::fprintf(stderr, "match: %s\n", message);
    return false;
}

// Reads the options, then checks them as a whole, then loads the openings; on false a message has
// been written and args may be half filled. --name and --option apply to the latest --engine, so
// their order on the command line matters.
bool parse_args(int argc, char** argv, MatchArgs* args) {
    ArgReader reader("match", argc, argv);
    std::vector<bool> named;
    while (reader.more()) {
        if (reader.flag("--engine")) {
            args->engines.push_back({reader.text(), "", {}});
            // named runs parallel to args->engines, one entry pushed per engine, and records which
            // names were given by the user; those are left as they are below.
            named.push_back(false);
        } else if (reader.flag("--name")) {
            const std::string value = reader.text();
            if (reader.failed()) break;
            if (args->engines.empty()) return fail("--name comes after the --engine it names");
            args->engines.back().name = value;
            named.back() = true;
        } else if (reader.flag("--option")) {
            const std::string value = reader.text();
            if (reader.failed()) break;
            if (args->engines.empty()) return fail("--option comes after the --engine it belongs to");
            // The search for '=' comes first so that front() is not called on an empty value.
            if (value.find('=') == std::string::npos || value.front() == '=')
                return fail(("--option needs Name=Value, not '" + value + "'").c_str());
            args->engines.back().options.push_back(value);
        } else if (reader.flag("--openings")) args->openings_path = reader.text();
        else if (reader.flag("--games")) args->games = int(reader.count(1, 1000000));
        else if (reader.flag("--tc")) {
            const std::string tc = reader.text();
            if (!reader.failed() && !parse_tc(tc, &args->rules))
                return fail(("--tc must be SECONDS+INCREMENT, e.g. 5+0.05, not '" + tc + "'").c_str());
        } else if (reader.flag("--concurrency")) args->concurrency = int(reader.count(1, MAX_CONCURRENCY));
        else if (reader.flag("--seed")) {
            args->seed = reader.count(0, UINT64_MAX);
            args->shuffle = true;
        } else if (reader.flag("--pgn")) args->pgn_path = reader.text();
        else if (reader.flag("--time-margin")) args->rules.margin_ms = int64_t(reader.count(0, 60000));
        else if (reader.flag("--max-plies")) args->rules.max_plies = int(reader.count(1, 100000));
        else reader.unknown();
    }
    if (reader.failed()) return false;
    if (args->engines.size() != ENGINES) return fail("give exactly two engines (--engine CMD --engine CMD)");
    for (size_t e = 0; e < args->engines.size(); e++)
        if (!named[e]) args->engines[e].name = command_name(args->engines[e].command);
    // Equal names would make the summary ambiguous. Two default names "foo" become "foo-1" and
    // "foo-2"; if just one was given by the user, the other alone gets its suffix. They can still
    // be equal only when the user gave both.
    if (args->engines[0].name == args->engines[1].name) {
        if (!named[0]) args->engines[0].name += "-1";
        if (!named[1]) args->engines[1].name += "-2";
        if (args->engines[0].name == args->engines[1].name) return fail("the two engines need different --name");
    }
    if (args->games == 0) return fail("--games N is needed");
    if (args->games % 2) return fail("--games must be even: each opening is played with both colours");
    if (args->openings_path.empty()) return fail("--openings FILE is needed");
    std::string error;
    if (!read_opening_file(args->openings_path.c_str(), &args->openings, &error)) return fail(error.c_str());
    // Refused positions are reported but do not end the run unless none is left.
    const size_t refused = keep_usable_openings(&args->openings, false);
    if (refused) std::fprintf(stderr, "match: %zu positions of %s refused\n", refused, args->openings_path.c_str());
    if (args->openings.empty()) return fail((args->openings_path + " holds no usable position").c_str());
    for (std::string& fen : args->openings) fen += FEN_COUNTERS;
    // A Fisher-Yates shuffle from the back: each round swaps the last of the first i openings with
    // one drawn among those i. It runs after the filter, so the order depends on the usable
    // openings and the seed.
    if (args->shuffle) {
        GameRandom random(args->seed, 0);
        for (size_t i = args->openings.size(); i > 1; i--)
            std::swap(args->openings[i - 1], args->openings[random.below(uint32_t(i))]);
    }
    return true;
}

// Results of the finished games, from the first engine's side; faults by the engine at fault.
struct Tally {
    int games = 0;
    int wins = 0;
    int draws = 0;
    int losses = 0;
    int time_losses[ENGINES] = {0, 0};
    int illegal_moves[ENGINES] = {0, 0};
    int crashes[ENGINES] = {0, 0};

    // Counts a game in which engine `white_engine` had White.
    void add(const GameOutcome& game, int white_engine) {
        games++;
        // game.result is positive when White won, so its sign is turned when the first engine had
        // Black: a White win with white_engine 1 is a loss for engine 0.
        const int score = white_engine == 0 ? game.result : -game.result;
        (score > 0 ? wins : score < 0 ? losses : draws)++;
        if (game.fault == Fault::NONE) return;
        // The side that did not win is taken as the one at fault, which relies on a game with a
        // fault having a winner. With result 1 and white_engine 1 the loser is engine 0.
        const int loser = game.result > 0 ? 1 - white_engine : white_engine;
        if (game.fault == Fault::TIME) time_losses[loser]++;
        if (game.fault == Fault::ILLEGAL) illegal_moves[loser]++;
        if (game.fault == Fault::CRASH) crashes[loser]++;
    }
};

// The logistic rating difference of a score in (0, 1), capped at +-ELO_CAP outside it.
double elo(double score) {
    // summary passes the score plus or minus its margin, which can leave the range 0 to 1; these
    // two tests keep such values away from the division and the logarithm.
    if (score <= 0) return -ELO_CAP;
    if (score >= 1) return ELO_CAP;
    // A score of 0.75 gives 1/0.75 - 1 = 0.333, whose log10 is -0.477, hence about +191.
    return -400 * std::log10(1 / score - 1) + 0.0;  // + 0.0: an even score is +0, not -0
}

// The half width of the 95% interval of the score of these results (from the spread of the game
// results). Results of no spread (every game drawn, won or lost) are counted with one more win and
// one more loss, so that a few equal results do not claim a certainty they cannot give.
double score_margin(int wins, int draws, int losses) {
    // At least one game is needed, or this divides by zero; summary returns earlier for none. For
    // +6 =2 -2, s is 0.7, the variance (6*0.09 + 2*0.04 + 2*0.49) / 10 = 0.16 and the margin 1.96
    // * sqrt(0.16 / 10) = 0.248.
    double n = wins + draws + losses;
    double s = (wins + 0.5 * draws) / n;
    double variance = (wins * (1 - s) * (1 - s) + draws * (0.5 - s) * (0.5 - s) + losses * s * s) / n;
    // The exact comparison works because results of one kind make s exactly 1, 0.5 or 0. Four wins
    // alone are then counted as five wins and a loss: n is 6, s 0.833 and the margin about 0.298.
    if (variance == 0) {
        n += 2;
        s = (wins + 1 + 0.5 * draws) / n;
        variance = ((wins + 1) * (1 - s) * (1 - s) + draws * (0.5 - s) * (0.5 - s) + (losses + 1) * s * s) / n;
    }
    return Z_95 * std::sqrt(variance / n);
}

// The summary line: the score, its rating difference and the half width of its 95% interval, and
// the faults of each engine.
std::string summary(const Tally& t, const MatchArgs& args) {
    const std::string names = args.engines[0].name + " vs " + args.engines[1].name;
    if (t.games == 0) return "match: " + names + ": no games";
    const double s = (t.wins + 0.5 * t.draws) / t.games;
    const double margin = score_margin(t.wins, t.draws, t.losses);
    const double low = elo(s - margin), high = elo(s + margin);
    char half[32] = "inf";
    // The Elo scale is curved, so the two ends lie at unequal distances from the middle and half
    // their span is written. For +6 =2 -2 they are about -33 and +504, written as +147 +/- 269. An
    // end at the cap has no finite rating, and the text stays "inf".
    if (low > -ELO_CAP && high < ELO_CAP) std::snprintf(half, sizeof half, "%.0f", (high - low) / 2);
    char text[512];
    std::snprintf(text, sizeof text,
                  "match: %s: %d games +%d =%d -%d  score %.1f%%  Elo %+.0f +/- %s (95%%)  time losses %d/%d  "
                  "illegal moves %d/%d  crashes %d/%d",
                  names.c_str(), t.games, t.wins, t.draws, t.losses, 100 * s, elo(s), half, t.time_losses[0],
                  t.time_losses[1], t.illegal_moves[0], t.illegal_moves[1], t.crashes[0], t.crashes[1]);
    return text;
}

// The games shared by the workers: the next to start, and what the finished ones gave.
class MatchRun {
public:
    // Keeps references to args and stop, so both must outlive the run. pgn may be null for no PGN
    // output, and stays the caller's to close.
    MatchRun(const MatchArgs& args, std::FILE* pgn, const std::atomic<bool>& stop)
        : args_(args), pgn_(pgn), stop_(stop), started_ms_(now_ms()) {}

    // Plays games until none is left or a stop is requested.
    void work() {
        for (;;) {
            // fetch_add hands each index to one worker only. Every worker draws one index too many
            // before it leaves, so next_ can end above the number of games.
            const int index = next_.fetch_add(1);
            if (index >= args_.games || stop_.load()) return;
            const int white_engine = index % 2;  // game 2k: the first engine has White; 2k+1: Black
            // Both games of a pair share index / 2 and so the opening. With 3 openings, games 0
            // and 1 take the first, and games 6 and 7 take it again.
            const std::string& fen = args_.openings[size_t(index / 2) % args_.openings.size()];
            const MatchEngineSetup& white = args_.engines[size_t(white_engine)];
            const MatchEngineSetup& black = args_.engines[size_t(1 - white_engine)];
            const GameOutcome game = play_match_game(white, black, fen, args_.rules, stop_);
            // An interrupted game has no result to count, so it reaches neither the tally nor the
            // PGN.
            if (game.stopped) return;
            record(game, white_engine, white.name, black.name, fen, index + 1);
        }
    }

    Tally tally() {
        std::lock_guard<std::mutex> hold(lock_);
        return tally_;
    }

private:
    void record(const GameOutcome& game, int white_engine, const std::string& white, const std::string& black,
                const std::string& fen, int round) {
        // Held to the end, so that a game's PGN text is not mixed with another's and the progress
        // line shows the tally just updated.
        std::lock_guard<std::mutex> hold(lock_);
        tally_.add(game, white_engine);
        if (pgn_) {
            const std::string text = game_pgn(game, white, black, fen, round, args_.rules);
            std::fwrite(text.data(), 1, text.size(), pgn_);
            // Flushed after each game, so a long match that ends abruptly does not lose finished
            // games in the buffer.
            std::fflush(pgn_);
        }
        const double elapsed = double(now_ms() - started_ms_) / MS_PER_SECOND;
        // Elapsed time is that of the whole match, so games played at once are already accounted
        // for: 10 of 100 games in 50 s leave about 450 s. The tally was updated above, so the
        // divisor is at least 1.
        const double left = elapsed / tally_.games * (args_.games - tally_.games);
        std::fprintf(stderr, "match: game %d/%d (round %d, %s, %s): +%d =%d -%d  elapsed %.0fs  left ~%.0fs\n",
                     tally_.games, args_.games, round, result_text(game.result), game.reason.c_str(), tally_.wins,
                     tally_.draws, tally_.losses, elapsed, left);
    }

    const MatchArgs& args_;
    std::FILE* pgn_;
    const std::atomic<bool>& stop_;
    const int64_t started_ms_;
    std::atomic<int> next_{0};
    // Guards tally_ and the writes to pgn_; next_ and stop_ are atomic and need no lock.
    std::mutex lock_;
    Tally tally_;
};

}  // namespace

int tool_match(int argc, char** argv) {
    if (print_help_if_asked(argc, argv, MATCH_USAGE)) return 0;
    MatchArgs args;
    if (!parse_args(argc, argv, &args)) {
        std::fputs(MATCH_USAGE, stderr);
        return 2;
    }
    std::FILE* pgn = nullptr;
    // Opening with "w" empties an existing file, so it waits until the arguments and the openings
    // have been accepted.
    if (!args.pgn_path.empty() && !(pgn = std::fopen(args.pgn_path.c_str(), "w"))) {
        std::fprintf(stderr, "match: cannot write %s\n", args.pgn_path.c_str());
        return 2;
    }
    // Declared before the run and the workers, which read its flag until they are joined.
    StopSignals signals;
    MatchRun run(args, pgn, signals.flag());
    std::vector<std::thread> workers;
    // More workers than games would find nothing to play, so the smaller number is started.
    for (int w = 0; w < std::min(args.concurrency, args.games); w++) workers.emplace_back([&run] { run.work(); });
    for (std::thread& worker : workers) worker.join();
    // Only after the joins, as a worker may write to the file until it returns.
    if (pgn) std::fclose(pgn);

    const Tally tally = run.tally();
    std::printf("%s\n", summary(tally, args).c_str());
    std::fflush(stdout);
    // The summary is printed in either case; the exit status tells a stopped match from a complete
    // one.
    if (!signals.requested()) return 0;
    report_stopped("match", signals,
                   "the summary counts the " + std::to_string(tally.games) + " finished games of " +
                       std::to_string(args.games) + " (a match does not resume: play the rest as a new match)");
    return EXIT_STOPPED;
}
