// corvinet-tools datagen: self-play training data. Several threads play games at once, each on an
// engine of its own (tools/datagen_workers.h); the games go to the data file in the order of their
// numbers (tools/datagen_writer.h), so a run is the same whatever the number of threads, and a run
// stopped at any moment resumes where its file ends.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "book/opening_file.h"
#include "engine/options.h"
#include "learn/game_record.h"
#include "nnue/active_net.h"
#include "selfplay/selfplay.h"
#include "tools/datagen_report.h"
#include "tools/datagen_workers.h"
#include "tools/datagen_writer.h"
#include "tools/stop_signals.h"
#include "tools/tool_args.h"
#include "tools/tools.h"
#include "uci/net_arguments.h"
#include "util/clock.h"

namespace {

constexpr int64_t PROGRESS_INTERVAL_MS = 10000;
constexpr int64_t WAIT_SLICE_MS = 200;  // how often the run looks at the signals and the clock

struct DatagenArgs {
    std::string out;
    uint64_t games = 0;  // games in the file at the end; 0: until stopped
    int workers = 1;
    int hash_mb = DATAGEN_DEFAULT_HASH_MB;
    std::string book;
    NetArguments net;  // --nnue, --net FILE
    ActiveNet net_in_use;  // the built-in net, or the file's of --net
    SelfPlaySettings play;
};

bool fail(const std::string& message) {
    std::fprintf(stderr, "datagen: %s\n", message.c_str());
    return false;
}

// Reads the book's usable FENs into the settings.
bool load_book(DatagenArgs* args) {
    std::string error;
    if (!read_opening_file(args->book.c_str(), &args->play.openings, &error)) return fail(error);
    const size_t refused = keep_usable_openings(&args->play.openings, args->play.chess960);
    if (refused) std::fprintf(stderr, "datagen: %zu positions of %s refused\n", refused, args->book.c_str());
    if (args->play.openings.empty()) return fail(args->book + " holds no usable position");
    return true;
}

bool parse_args(int argc, char** argv, DatagenArgs* args) {
    if (!take_net_arguments("datagen", &argc, argv, &args->net)) return false;
    ArgReader reader("datagen", argc, argv);
    while (reader.more()) {
        if (reader.flag("--out")) args->out = reader.text();
        else if (reader.flag("--games")) args->games = reader.count(1, UINT32_MAX);
        else if (reader.flag("--nodes")) args->play.nodes = int(reader.count(1, 100000000));
        else if (reader.flag("--concurrency")) args->workers = int(reader.count(1, DATAGEN_MAX_CONCURRENCY));
        else if (reader.flag("--seed")) args->play.seed = reader.count(0, UINT64_MAX);
        else if (reader.flag("--random-plies")) args->play.random_plies = int(reader.count(0, 100));
        else if (reader.flag("--book")) args->book = reader.text();
        else if (reader.flag("--hash")) args->hash_mb = int(reader.count(1, 4096));
        else if (reader.flag("--chess960")) args->play.chess960 = true;
        else reader.unknown();
    }
    if (reader.failed()) return false;
    if (args->out.empty()) return fail("--out FILE is needed");
    if (!load_net_arguments("datagen", args->net, &args->net_in_use)) return false;
    return args->book.empty() || load_book(args);
}

// The settings that decide the games, as the run file next to the data keeps them.
std::string settings_line(const DatagenArgs& args) {
    char line[512];
    std::snprintf(line, sizeof line, "seed %" PRIu64 " nodes %d random-plies %d book %s chess960 %d",
                  args.play.seed, args.play.nodes, args.play.random_plies,
                  args.book.empty() ? "-" : args.book.c_str(), args.play.chess960 ? 1 : 0);
    // The hand-tuned evaluation's runs keep the line they always had.
    if (args.net.use_nnue) return std::string(line) + " eval net " + nnue_net_id(args.net_in_use.parameters());
    return line;
}

// A resumed run must have the settings of the games already in the file.
bool check_run_file(const DatagenArgs& args) {
    const std::string path = args.out + ".run";
    const std::string wanted = settings_line(args);
    std::ifstream in(path);
    std::string kept;
    if (in && std::getline(in, kept)) {
        if (kept == wanted) return true;
        return fail(args.out + " was made with other settings (" + kept +
                    "); resume with them or use another file");
    }
    std::ofstream out(path);
    out << wanted << '\n';
    if (!out) return fail("cannot write " + path);
    return true;
}

// What the file holds (its games and positions), the file cut back to the last whole game.
bool count_and_repair(const std::string& path, DatagenTally* tally) {
    GameReader reader(path.c_str());
    if (!reader.ok()) return fail(reader.error());
    GameRecord game;
    while (reader.next(&game)) {
        tally->games_before++;
        tally->positions_before += game.plies.size();
    }
    if (reader.truncated()) {
        std::fprintf(stderr, "datagen: %s ends inside a game; cut back to its %" PRIu64 " whole games\n", path.c_str(),
                     tally->games_before);
        std::error_code error;
        std::filesystem::resize_file(path, reader.offset(), error);
        if (error) return fail("cannot cut " + path + ": " + error.message());
    }
    return true;
}

// Plays the games from the file's end on and waits for them, printing the progress; returns the
// exit code.
int run_games(const DatagenArgs& args, std::FILE* file, const DatagenTally& start, StopSignals& signals) {
    OrderedGameWriter writer(file, start.games_before, start);
    std::atomic<bool> stop{false};
    print_datagen_progress(start, args.games, now_ms());
    std::string failure;
    {
        DatagenWorkers workers(args.workers, selfplay_options(args.hash_mb, args.net.use_nnue), args.net_in_use,
                               args.play, start.games_before, args.games, &writer, &stop);
        int64_t last_progress = now_ms();
        bool first_game_reported = false;
        while (!workers.wait(WAIT_SLICE_MS)) {
            if (signals.requested()) stop.store(true);
            const int64_t now = now_ms();
            const DatagenTally tally = writer.tally();
            // The first game's line comes at once: it gives the first estimate of the time left.
            if (now - last_progress >= PROGRESS_INTERVAL_MS || (!first_game_reported && tally.games > 0)) {
                print_datagen_progress(tally, args.games, now);
                last_progress = now;
                first_game_reported = tally.games > 0;
            }
        }
        failure = workers.failure();
    }
    const DatagenTally tally = writer.tally();
    print_datagen_summary(tally, args.out, now_ms());
    if (!failure.empty()) {
        fail(failure + "; " + std::to_string(tally.games_before + tally.games) +
             " whole games are in the file, and the same command resumes the run");
        return 1;
    }
    if (signals.requested()) {
        report_stopped("datagen", signals,
                       std::to_string(tally.games_before + tally.games) +
                           " whole games are in the file; the same command resumes the run");
        return EXIT_STOPPED;
    }
    return 0;
}

}  // namespace

int tool_datagen(int argc, char** argv) {
    if (print_help_if_asked(argc, argv, datagen_help())) return 0;
    DatagenArgs args;
    if (!parse_args(argc, argv, &args)) {
        std::fputs(DATAGEN_USAGE, stderr);
        return 2;
    }
    std::string error;
    if (!prepare_game_file(args.out.c_str(), &error)) {
        fail(error);
        return 1;
    }
    if (!check_run_file(args)) return 1;
    DatagenTally tally;
    if (!count_and_repair(args.out, &tally)) return 1;
    tally.start_ms = now_ms();
    if (args.games > 0 && tally.games_before >= args.games) {
        print_datagen_summary(tally, args.out, now_ms());
        return 0;
    }
    std::FILE* file = std::fopen(args.out.c_str(), "ab");
    if (!file) {
        fail("cannot append to " + args.out);
        return 1;
    }
    StopSignals signals;
    const int code = run_games(args, file, tally, signals);
    std::fclose(file);
    return code;
}
