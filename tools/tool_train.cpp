// corvinet-tools train: trains the learned evaluation's net on self-play data files and exports
// it in the engine's net format, after checking that the engine's evaluation of the exported net
// agrees with the trained float net. Progress goes to standard error, the summary to standard
// output. The state is saved to OUT.checkpoint after every epoch and when the run is interrupted;
// the same command with --resume continues from it.

#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "learn/net_export.h"
#include "learn/trainer.h"
#include "learn/training_set.h"
#include "nnue/net_file.h"
#include "tools/stop_signals.h"
#include "tools/tool_args.h"
#include "tools/tools.h"
#include "util/clock.h"
#include "util/platform.h"

namespace {

// Carries a training run from the command line to a written net. parse_args fills one TrainArgs:
// its filter decides which positions load_data keeps, and its settings drive the Trainer. The
// Trainer is given pointers to the training and validation positions of the set, so the set is
// filled first and outlives it. Trainer::run reports through two callbacks and returns how it
// ended; only a finished run goes on to export_net, while a stopped or paused one leaves its state
// for --resume.
constexpr int64_t PROGRESS_INTERVAL_MS = 5000;
constexpr int MAX_THREADS = 256;
constexpr int MAX_EPOCHS = 100000;
constexpr int MAX_BATCH = 1 << 22;
constexpr int MAX_SKIP_PLIES = 1000;
constexpr double MAX_K = 10000.0;
constexpr double MIN_POWER = 1.0, MAX_POWER = 4.0;
constexpr double MAX_LR = 1.0;

// The filter and the training settings are kept apart because they go to different objects, the
// TrainingSet and the Trainer. The seed belongs to both, and parse_args copies it across.
struct TrainArgs {
    std::vector<std::string> data;
    // The path of the net; the checkpoint's name is derived from it, so resuming needs the same
    // --out.
    std::string out;
    TrainingFilter filter;
    TrainSettings train;
    bool resume = false;
};

const char* const TRAIN_USAGE =
    "usage: corvinet-tools train --data FILE [--data FILE ...] --out NET [options]\n"
    "  --hidden N        hidden units of the net: 256, 384, 512 or 768 (default 256)\n"
    "  --features NAME   input features: plain, mirrored (by the king's file), mirrored-king4 or\n"
    "                    mirrored-king8 (mirrored, with 4 or 8 king buckets) (default plain)\n"
    "  --epochs N        passes over the training positions (default 10)\n"
    "  --batch N         positions a step (default 16384)\n"
    "  --lr X            AdamW's learning rate at the start, decaying by a cosine to lr/50 (default 0.001)\n"
    "  --wd X            AdamW's weight decay (default 0)\n"
    "  --lambda X        weight of the search score in the target; the game result has the rest (default 0.75)\n"
    "  --k X             centipawns of the sigmoid's scale (default 400)\n"
    "  --power X         exponent of the error in the loss (default 2)\n"
    "  --threads N       threads computing each batch (default 2)\n"
    "  --seed S          the net's start, the epochs' orders and the validation split (default 1)\n"
    "  --validation X    share of games kept for the validation loss (default 0.02)\n"
    "  --skip-plies N    stored plies at the start of each game left out (default 8)\n"
    "  --score-cap CP    positions scored beyond this left out (default 3000)\n"
    "  --stop-after N    pause after N epochs of this run; --resume continues\n"
    "  --resume          continue from NET.checkpoint\n";

// Options not given keep the defaults that TrainArgs was built with. On false a message has been
// written and args may be half filled, so the caller must not use it.
bool parse_args(int argc, char** argv, TrainArgs* args) {
    ArgReader reader("train", argc, argv);
    TrainSettings& t = args->train;
    // The feature set and the hidden size are held in locals, starting from the defaults, and go
    // into the settings only after the checks below the loop.
    std::string features = nnue_feature_set_info(t.shape.features).name;
    // --hidden is read with a limit above the largest size, so that a number such as 1000 reaches
    // the check below, whose message lists the sizes that exist.
    uint64_t hidden = uint64_t(t.shape.hidden);
    while (reader.more()) {
        if (reader.flag("--data")) args->data.push_back(reader.text());
        else if (reader.flag("--hidden")) hidden = reader.count(1, uint64_t(NNUE_MAX_HIDDEN) * 4);
        else if (reader.flag("--features")) features = reader.text();
        else if (reader.flag("--out")) args->out = reader.text();
        else if (reader.flag("--epochs")) t.epochs = int(reader.count(1, MAX_EPOCHS));
        else if (reader.flag("--batch")) t.batch = int(reader.count(1, MAX_BATCH));
        else if (reader.flag("--lr")) t.lr = reader.number(0.0, MAX_LR);
        else if (reader.flag("--wd")) t.weight_decay = reader.number(0.0, 1.0);
        else if (reader.flag("--lambda")) t.loss.lambda = reader.number(0.0, 1.0);
        else if (reader.flag("--k")) t.loss.k = reader.number(1.0, MAX_K);
        else if (reader.flag("--power")) t.loss.power = reader.number(MIN_POWER, MAX_POWER);
        else if (reader.flag("--threads")) t.threads = int(reader.count(1, MAX_THREADS));
        else if (reader.flag("--seed")) t.seed = reader.count(0, UINT64_MAX);
        else if (reader.flag("--validation")) args->filter.validation_fraction = reader.number(0.0, 0.5);
        else if (reader.flag("--skip-plies")) args->filter.skip_plies = int(reader.count(0, MAX_SKIP_PLIES));
        else if (reader.flag("--score-cap")) args->filter.score_cap = int(reader.count(1, GAME_SCORE_MATE_BOUND));
        else if (reader.flag("--stop-after")) t.stop_after = int(reader.count(1, MAX_EPOCHS));
        else if (reader.flag("--resume")) args->resume = true;
        else reader.unknown();
    }
    // Tested before the checks below, which would otherwise judge values from a failed reading and
    // add a misleading second message.
    if (reader.failed()) return false;
    if (!nnue_hidden_supported(int(hidden))) {
        std::fprintf(stderr, "train: --hidden must be one of %s, not %" PRIu64 "\n", nnue_hidden_size_names().c_str(),
                     hidden);
        return false;
    }
    t.shape.hidden = int(hidden);
    if (!nnue_feature_set_named(features, &t.shape.features)) {
        std::fprintf(stderr, "train: --features must be one of %s, not '%s'\n", nnue_feature_set_names().c_str(),
                     features.c_str());
        return false;
    }
    if (args->data.empty()) {
        std::fprintf(stderr, "train: --data FILE is needed\n");
        return false;
    }
    if (args->out.empty()) {
        std::fprintf(stderr, "train: --out NET is needed\n");
        return false;
    }
    // Copied after the loop, so --seed works wherever it stands among the options. The seed also
    // decides the validation split, so a resumed run needs the same one to keep the same games
    // apart.
    args->filter.seed = t.seed;
    // "a.net" gives "a.net.checkpoint", beside the net, so runs with different --out do not share
    // a checkpoint.
    t.checkpoint = args->out + ".checkpoint";
    return true;
}

// Hours, minutes and seconds, rounded to the nearest second: 3725.6 becomes 3726 and prints as
// 1:02:06. Hours are not wrapped into days. Adding 0.5 before the cast rounds correctly for times
// that are not negative.
std::string clock_text(double seconds) {
    const int64_t s = int64_t(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64 ":%02d:%02d", s / 3600, int(s / 60 % 60), int(s % 60));
    return text;
}

std::string loss_text(double loss) {
    // NaN stands for a loss that does not exist and is written as "-", which still fills its
    // column in the history table.
    if (std::isnan(loss)) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", loss);
    return text;
}

// Reads the files in the order given and stops at the first that fails. The set then holds the
// files before it, so a false return must end the run, as it does in tool_train.
bool load_data(const TrainArgs& args, TrainingSet* set) {
    std::string error;
    // Takes the whole list before any file is added, so a failure here ends the run before the
    // first of them is read in.
    if (!set->reserve_for_files(args.data, &error)) {
        std::fprintf(stderr, "train: %s\n", error.c_str());
        return false;
    }
    for (const std::string& path : args.data) {
        bool cut = false;
        // The set's counts run over all files, so the figures from before are subtracted to report
        // one file: 100 games before and 140 after mean 40 from this file.
        const uint64_t games = set->counts().games, kept = set->counts().kept;
        if (!set->add_file(path, &error, &cut)) {
            std::fprintf(stderr, "train: %s\n", error.c_str());
            return false;
        }
        // A file that ends inside a game is accepted with a note and does not fail the load, so
        // data whose writing was interrupted can still be used.
        std::fprintf(stderr, "train: %s: %" PRIu64 " games, %" PRIu64 " positions kept%s\n", path.c_str(),
                     set->counts().games - games, set->counts().kept - kept,
                     cut ? " (the file ends inside a game: its whole games read)" : "");
    }
    return true;
}

// Written to standard error after loading and again to standard output after a finished run. The
// filter's limits are printed beside the counts, so the figures can be understood without the
// command line.
void print_data_report(FILE* out, const TrainingSet& set) {
    const TrainingCounts& c = set.counts();
    const TrainingFilter& f = set.filter();
    std::fprintf(out,
                 "data: %" PRIu64 " games (%" PRIu64 " for validation), %" PRIu64 " positions, %" PRIu64
                 " kept: %zu training, %zu validation\n",
                 c.games, c.validation_games, c.positions, c.kept, set.train().size(), set.validation().size());
    std::fprintf(out,
                 "left out: %" PRIu64 " among the first %d plies, %" PRIu64 " in check, %" PRIu64
                 " captures or promotions played, %" PRIu64 " mate scores, %" PRIu64 " beyond %d cp, %" PRIu64
                 " with too many men; %" PRIu64 " faulty games cut short\n",
                 c.early, f.skip_plies, c.in_check, c.tactical, c.mate_score, c.beyond_cap, f.score_cap,
                 c.too_many_men, c.faulty_games);
}

constexpr double BYTES_PER_MIB = 1024.0 * 1024.0;

// The memory line: the process's peak resident memory so far and what the positions take of it.
void print_memory(FILE* out, const TrainingSet& set) {
    // Covers the stored positions alone, whereas the peak below belongs to the whole process and
    // can only grow, so the line printed after training may show more than the one after loading.
    const double positions_mib = double(set.position_bytes()) / BYTES_PER_MIB;
    const uint64_t peak = platform_peak_resident_memory();
    // A peak of 0 means that the platform gave no figure, so it is reported as unknown and not as
    // 0.0 MiB.
    if (peak)
        std::fprintf(out, "memory: peak resident %.1f MiB, the positions %.1f MiB (%zu bytes each)\n",
                     double(peak) / BYTES_PER_MIB, positions_mib, sizeof(TrainingPosition));
    else
        std::fprintf(out, "memory: peak resident unknown, the positions %.1f MiB (%zu bytes each)\n", positions_mib,
                     sizeof(TrainingPosition));
}

// Prints the values in force, defaults included, so that a run can be repeated from its output.
// The learning rate is shown with the value its cosine ends at: lr/50 turns the default 0.001 into
// 2e-05.
void print_settings(FILE* out, const TrainSettings& t) {
    std::fprintf(out,
                 "settings: hidden %d, features %s, epochs %d, batch %d, lr %g (cosine to %g), wd %g, lambda %g, k %g, "
                 "power %g, seed %" PRIu64 ", threads %d\n",
                 t.shape.hidden, nnue_feature_set_info(t.shape.features).name, t.epochs, t.batch, t.lr, t.lr * TRAIN_LR_FINAL_FRACTION, t.weight_decay, t.loss.lambda,
                 t.loss.k, t.loss.power, t.seed, t.threads);
}

// Quantises the net, checks it against the float net and writes it; false (nothing written) when
// a check fails or the file cannot be written.
bool export_net(const Trainer& trainer, const TrainingSet& set, const std::string& path) {
    auto quantised = std::make_unique<NetParameters>();
    quantise_net(trainer.net(), quantised.get());
    // The correction is fitted on the training positions, which leaves the validation positions
    // unused for the check below. It must come before that check, which has to see the parameters
    // that will be written.
    correct_output_bias(trainer.net(), set.train(), quantised.get());
    // With --validation 0, or too few games, there may be no validation positions; the check then
    // uses the training positions, and the printed line says which were used.
    const bool on_validation = !set.validation().empty();
    const ExportCheck check = check_export(trainer.net(), *quantised, on_validation ? set.validation() : set.train());
    std::printf("export check on %zu %s positions (mean evaluation %.1f cp):\n", check.positions,
                on_validation ? "validation" : "training", check.mean_evaluation);
    // The two comparisons separate the causes of a difference. In this one both sides use the same
    // quantised parameters, so it shows the engine's own arithmetic; the next one adds what
    // rounding the trained weights costs.
    std::printf("  the engine's evaluation of the exported net against its parameters in floating point: "
                "mean difference %.3f cp, max %.3f cp (tolerance %.1f cp mean): %s\n",
                check.exact.mean, check.exact.max, EXPORT_EXACT_TOLERANCE_CP, check.exact_passed() ? "agree" : "DISAGREE");
    std::printf("  the engine's evaluation of the exported net against the trained net (rounding): "
                "mean difference %.3f cp, max %.1f cp (tolerance %.1f cp mean): %s\n",
                check.rounding.mean, check.rounding.max, check.rounding_tolerance(),
                check.rounding_passed() ? "agree" : "DISAGREE");
    // Stops before the output file is opened, so a net already at that path stays as it was.
    if (!check.passed()) {
        std::fprintf(stderr, "train: EXPORT CHECK FAILED: the exported net does not evaluate as the trained net; %s not written\n",
                     path.c_str());
        return false;
    }
    const std::string bytes = nnue_write(*quantised);
    std::string refused;
    // The bytes are read back with the engine's own loader before the file is opened, so a net it
    // would refuse does not replace an earlier one.
    auto loaded = std::make_unique<NetParameters>();
    if (!nnue_read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), loaded.get(), &refused)) {
        std::fprintf(stderr, "train: the engine's loader refuses the net (%s); %s not written\n", refused.c_str(),
                     path.c_str());
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    file.close();
    // Tested after close, which flushes the buffer: a full disk may show only then. A failed open
    // or write also leaves the stream in a failed state, so one test covers all three.
    if (!file) {
        std::fprintf(stderr, "train: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("net: %s (%zu bytes, id %s)\n", path.c_str(), bytes.size(), nnue_net_id(*quantised).c_str());
    return true;
}

// Prints one row per epoch of the trainer's history, numbered from 1, then the totals. Speeds
// assume that each epoch passes once over train_positions.
void print_history(const Trainer& trainer, size_t train_positions) {
    std::printf("epoch  train loss  validation loss  time     positions/s\n");
    int epoch = 0;
    double seconds = 0.0;
    for (const EpochRecord& r : trainer.history()) {
        std::printf("%5d  %10s  %15s  %-7s  %11.0f\n", ++epoch, loss_text(r.train_loss).c_str(),
                    loss_text(r.validation_loss).c_str(), clock_text(r.seconds).c_str(),
                    r.seconds > 0 ? double(train_positions) / r.seconds : 0.0);
        seconds += r.seconds;
    }
    // The overall speed divides all positions by all seconds, so long epochs weigh more than in a
    // mean of the rows: two epochs of 1,000,000 positions in 40 s and 60 s give 20,000/s. Without
    // any time, as when no epoch was completed, it prints 0.
    std::printf("trained %d epochs of %zu positions in %s: %.0f positions/s\n", epoch, train_positions,
                clock_text(seconds).c_str(), seconds > 0 ? double(train_positions) * epoch / seconds : 0.0);
}

}  // namespace

// Returns 0 for help, a pause or a net written, 1 when the data, the checkpoint, the training or
// the export fails, 2 for bad arguments and EXIT_STOPPED after an interruption.
int tool_train(int argc, char** argv) {
    if (print_help_if_asked(argc, argv, TRAIN_USAGE)) return 0;
    TrainArgs args;
    if (!parse_args(argc, argv, &args)) {
        std::fputs(TRAIN_USAGE, stderr);
        return 2;
    }
    const std::string& checkpoint = args.train.checkpoint;
    // Without --resume a new run would save over the state of an earlier one after its first
    // epoch. The test stands before the loading, so the refusal comes at once and not after a long
    // read.
    if (!args.resume && std::filesystem::exists(checkpoint)) {
        std::fprintf(stderr, "train: %s exists: --resume continues that run; remove it to start afresh\n",
                     checkpoint.c_str());
        return 1;
    }

    const int64_t load_start = now_ms();
    // The filter is given at construction because positions are selected while the files are read;
    // it has to be complete by now, seed included.
    TrainingSet set(args.filter);
    if (!load_data(args, &set)) return 1;
    print_data_report(stderr, set);
    std::fprintf(stderr, "train: data read in %s\n", clock_text(double(now_ms() - load_start) / 1000.0).c_str());
    print_memory(stderr, set);
    // Files can be read without error and still leave nothing, for example when the filter drops
    // every position.
    if (set.train().empty()) {
        std::fprintf(stderr, "train: no training positions in the data\n");
        return 1;
    }

    // Gets the addresses of the set's position lists, so no file may be added to the set from here
    // on. The set is declared earlier and is therefore destroyed after the trainer.
    Trainer trainer(&set.train(), &set.validation(), args.train);
    if (args.resume) {
        std::string error;
        // Has to happen before run, which then continues after the epochs already done.
        if (!trainer.resume(&error)) {
            std::fprintf(stderr, "train: %s\n", error.c_str());
            return 1;
        }
        std::fprintf(stderr, "train: resuming after epoch %d of %d\n", trainer.epochs_done(), args.train.epochs);
    } else {
        // Gives a starting figure against which the first epochs can be judged; a resumed run has
        // its earlier epochs for that.
        std::fprintf(stderr, "train: validation loss before training %s\n", loss_text(trainer.validation_loss()).c_str());
    }
    print_settings(stderr, args.train);

    // Created after the loading, so the flag it provides covers the training only.
    StopSignals signals;
    int64_t last_progress = now_ms();
    // Drops calls that come within 5 seconds of the last line, so that a batch taking milliseconds
    // does not flood the terminal. last_progress is a plain variable shared with epoch_done, so
    // the two callbacks must not run at the same time.
    const auto progress = [&](const TrainProgress& p) {
        const int64_t now = now_ms();
        if (now - last_progress < PROGRESS_INTERVAL_MS) return;
        last_progress = now;
        std::fprintf(stderr,
                     "train: epoch %d/%d  batch %" PRIu64 "/%" PRIu64 "  %.0f positions/s  loss %.6f  lr %.3g  "
                     "epoch left %s  run left %s\n",
                     p.epoch, p.epochs, p.batch, p.batches, p.positions_per_second, p.train_loss, p.lr,
                     clock_text(p.epoch_seconds_left).c_str(), clock_text(p.run_seconds_left).c_str());
    };
    const size_t train_positions = set.train().size();
    const auto epoch_done = [&](int epoch, const EpochRecord& r) {
        std::fprintf(stderr, "train: epoch %d/%d done: train loss %s  validation loss %s  %s  %.0f positions/s\n",
                     epoch, args.train.epochs, loss_text(r.train_loss).c_str(), loss_text(r.validation_loss).c_str(),
                     clock_text(r.seconds).c_str(), r.seconds > 0 ? double(train_positions) / r.seconds : 0.0);
        // Restarts the interval, so the first batches of the next epoch do not print a line
        // straight after this one.
        last_progress = now_ms();
    };
    // Passes the address of the stop flag, so signals must live until run returns.
    const TrainEnd end = trainer.run(progress, epoch_done, &signals.flag());

    switch (end) {
    case TrainEnd::FAILED:
        std::fprintf(stderr, "train: %s\n", trainer.error().c_str());
        return 1;
    case TrainEnd::STOPPED:
        print_history(trainer, set.train().size());
        // epochs_done counts complete epochs, so the interrupted one is the next: with 3 of 10
        // done the message says epoch 4 of 10.
        report_stopped("train", signals,
                       "in epoch " + std::to_string(trainer.epochs_done() + 1) + " of " +
                           std::to_string(args.train.epochs) + ", the state saved in " + checkpoint +
                           "; the same command with --resume continues");
        return EXIT_STOPPED;
    // The end asked for with --stop-after: the exit status is 0, but no net is exported, since the
    // epochs of the whole run are not complete.
    case TrainEnd::PAUSED:
        std::fprintf(stderr, "train: paused after epoch %d of %d; the same command with --resume continues\n",
                     trainer.epochs_done(), args.train.epochs);
        print_history(trainer, set.train().size());
        print_memory(stdout, set);
        return 0;
    case TrainEnd::FINISHED:
        break;
    }
    // The summary is printed before the export, so it is there even when the export check fails
    // and the exit status becomes 1.
    print_data_report(stdout, set);
    print_settings(stdout, args.train);
    print_history(trainer, set.train().size());
    print_memory(stdout, set);
    return export_net(trainer, set, args.out) ? 0 : 1;
}
