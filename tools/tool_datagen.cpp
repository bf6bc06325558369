// corvinet-tools datagen: self-play training data. Several worker processes play games at once
// (each with its own hash tables, one search thread each); the parent writes the games to the
// data file in the order of their numbers, so a run is the same whatever the number of workers,
// and a run stopped at any moment resumes where its file ends.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "book/opening_file.h"
#include "learn/game_record.h"
#include "nnue/active_net.h"
#include "selfplay/selfplay.h"
#include "tools/tool_args.h"
#include "tools/tools.h"
#include "util/clock.h"

namespace {

constexpr int MAX_WORKERS = 256;
constexpr int DEFAULT_HASH_MB = 16;
constexpr int64_t PROGRESS_INTERVAL_MS = 10000;

struct DatagenArgs {
    std::string out;
    uint64_t games = 0;  // 0: until stopped
    int workers = 1;
    int hash_mb = DEFAULT_HASH_MB;
    std::string book;
    bool nnue = false;  // the games are played with the learned evaluation (--nnue, --net FILE)
    std::string net;    // its net file; empty: the built-in net
    SelfPlaySettings play;
};

const char* const DATAGEN_USAGE =
    "usage: corvinet-tools datagen --out FILE [--games N] [--nodes N] [--concurrency N] [--seed S]\n"
    "         [--random-plies N] [--book EPD] [--chess960] [--hash MB] [--nnue | --net FILE]\n";

bool parse_args(int argc, char** argv, DatagenArgs* args) {
    ArgReader reader("datagen", argc, argv);
    while (reader.more()) {
        if (reader.flag("--out")) args->out = reader.text();
        else if (reader.flag("--games")) args->games = reader.count(1, UINT32_MAX);
        else if (reader.flag("--nodes")) args->play.nodes = int(reader.count(1, 100000000));
        else if (reader.flag("--concurrency")) args->workers = int(reader.count(1, MAX_WORKERS));
        else if (reader.flag("--seed")) args->play.seed = reader.count(0, UINT64_MAX);
        else if (reader.flag("--random-plies")) args->play.random_plies = int(reader.count(0, 100));
        else if (reader.flag("--book")) args->book = reader.text();
        else if (reader.flag("--hash")) args->hash_mb = int(reader.count(1, 4096));
        else if (reader.flag("--chess960")) args->play.chess960 = true;
        else if (reader.flag("--nnue")) args->nnue = true;
        else if (reader.flag("--net")) {
            args->nnue = true;
            args->net = reader.text();
        }
        else reader.unknown();
    }
    if (reader.failed()) return false;
    if (args->out.empty()) {
        std::fprintf(stderr, "datagen: --out FILE is needed\n");
        return false;
    }
    std::string error;
    if (!args->net.empty() && !nnue_load_net_file(args->net, &error)) {
        std::fprintf(stderr, "datagen: the net %s was refused (%s)\n", args->net.c_str(), error.c_str());
        return false;
    }
    if (args->book.empty()) return true;
    if (!read_opening_file(args->book.c_str(), &args->play.openings, &error)) {
        std::fprintf(stderr, "datagen: %s\n", error.c_str());
        return false;
    }
    const size_t refused = keep_usable_openings(&args->play.openings, args->play.chess960);
    if (refused) std::fprintf(stderr, "datagen: %zu positions of %s refused\n", refused, args->book.c_str());
    if (args->play.openings.empty()) {
        std::fprintf(stderr, "datagen: %s holds no usable position\n", args->book.c_str());
        return false;
    }
    return true;
}

// The settings that decide the games, as the run file next to the data keeps them.
std::string settings_line(const DatagenArgs& args) {
    char line[512];
    std::snprintf(line, sizeof line, "seed %" PRIu64 " nodes %d random-plies %d book %s chess960 %d",
                  args.play.seed, args.play.nodes, args.play.random_plies,
                  args.book.empty() ? "-" : args.book.c_str(), args.play.chess960 ? 1 : 0);
    // The hand-tuned evaluation's runs keep the line they always had.
    if (args.nnue) return std::string(line) + " eval net " + nnue_net_id(nnue_active_net());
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
        std::fprintf(stderr, "datagen: %s was made with other settings (%s); resume with them or use another file\n",
                     args.out.c_str(), kept.c_str());
        return false;
    }
    std::ofstream out(path);
    out << wanted << '\n';
    return bool(out);
}

// What the file holds: its games and positions, cut back to the last whole game.
struct FileCount {
    uint64_t games = 0;
    uint64_t positions = 0;
};

bool count_and_repair(const std::string& path, FileCount* count) {
    GameReader reader(path.c_str());
    if (!reader.ok()) {
        std::fprintf(stderr, "datagen: %s\n", reader.error().c_str());
        return false;
    }
    GameRecord game;
    while (reader.next(&game)) {
        count->games++;
        count->positions += game.plies.size();
    }
    if (reader.truncated()) {
        std::fprintf(stderr, "datagen: %s ends inside a game; cut back to its %" PRIu64 " whole games\n", path.c_str(),
                     count->games);
        std::error_code error;
        std::filesystem::resize_file(path, reader.offset(), error);
        if (error) {
            std::fprintf(stderr, "datagen: cannot cut %s: %s\n", path.c_str(), error.message().c_str());
            return false;
        }
    }
    return true;
}

bool write_all(int fd, const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, at, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        at += written;
        size -= size_t(written);
    }
    return true;
}

// A worker: plays games first, first + step, ... (below end, when end is not 0) and sends each
// through fd as its number, its size and its record.
[[noreturn]] void run_worker(const DatagenArgs& args, uint64_t first, uint64_t step, int fd) {
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    selfplay_init(args.hash_mb, args.nnue);
    for (uint64_t index = first; args.games == 0 || index < args.games; index += step) {
        const GameRecord game = play_selfplay_game(args.play, index);
        std::string message(12, '\0');
        serialize_game(game, &message);
        const uint64_t number = index;
        const uint32_t size = uint32_t(message.size() - 12);
        std::memcpy(message.data(), &number, 8);
        std::memcpy(message.data() + 8, &size, 4);
        if (!write_all(fd, message.data(), message.size())) _exit(1);
    }
    _exit(0);
}

volatile sig_atomic_t stop_requested = 0;
void request_stop(int) { stop_requested = 1; }

std::string clock_text(int64_t ms) {
    const int64_t s = ms / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64 ":%02d:%02d", s / 3600, int(s / 60 % 60), int(s % 60));
    return text;
}

// The run's account, for the progress lines and the summary.
struct RunTally {
    FileCount before;  // in the file when the run started
    uint64_t games = 0;
    uint64_t positions = 0;
    uint64_t results[3] = {0, 0, 0};
    int64_t start_ms = 0;

    void add(const GameRecord& game) {
        games++;
        positions += game.plies.size();
        results[game.result]++;
    }
    double rate(int64_t now) const { return now > start_ms ? positions * 1000.0 / double(now - start_ms) : 0.0; }
};

void print_progress(const RunTally& tally, const DatagenArgs& args, int64_t now) {
    const uint64_t games = tally.before.games + tally.games;
    const int64_t elapsed = now - tally.start_ms;
    std::string left = "-";
    if (args.games > 0 && tally.games > 0)
        left = clock_text(int64_t(double(elapsed) * double(args.games - games) / double(tally.games)));
    char target[32] = "";
    if (args.games > 0) std::snprintf(target, sizeof target, "/%" PRIu64, args.games);
    std::fprintf(stderr, "datagen: games %" PRIu64 "%s  positions %" PRIu64 "  %.0f positions/s  elapsed %s  left %s\n",
                 games, target, tally.before.positions + tally.positions, tally.rate(now),
                 clock_text(elapsed).c_str(), left.c_str());
}

void print_summary(const RunTally& tally, const DatagenArgs& args, int64_t now) {
    std::error_code error;
    const uintmax_t bytes = std::filesystem::file_size(args.out, error);
    const uint64_t positions = tally.before.positions + tally.positions;
    std::printf("datagen %s: %" PRIu64 " games, %" PRIu64 " positions in the file (%.2f bytes a position)\n",
                args.out.c_str(), tally.before.games + tally.games, positions,
                positions && !error ? double(bytes) / double(positions) : 0.0);
    std::printf("this run: %" PRIu64 " games (White won %" PRIu64 ", drawn %" PRIu64 ", Black won %" PRIu64
                "), %" PRIu64 " positions, %.1f plies a game, %s, %.0f positions/s\n",
                tally.games, tally.results[RESULT_WHITE_WINS], tally.results[RESULT_DRAW],
                tally.results[RESULT_BLACK_WINS], tally.positions,
                tally.games ? double(tally.positions) / double(tally.games) : 0.0,
                clock_text(now - tally.start_ms).c_str(), tally.rate(now));
}

}  // namespace

int tool_datagen(int argc, char** argv) {
    if (argc >= 1 && std::strcmp(argv[0], "--help") == 0) {
        std::fputs(DATAGEN_USAGE, stdout);
        return 0;
    }
    DatagenArgs args;
    if (!parse_args(argc, argv, &args)) {
        std::fputs(DATAGEN_USAGE, stderr);
        return 2;
    }
    if (!prepare_game_file(args.out.c_str()) || !check_run_file(args)) return 1;
    RunTally tally;
    if (!count_and_repair(args.out, &tally.before)) return 1;
    tally.start_ms = now_ms();
    if (args.games > 0 && tally.before.games >= args.games) {
        print_summary(tally, args, now_ms());
        return 0;
    }

    std::FILE* file = std::fopen(args.out.c_str(), "ab");
    if (!file) {
        std::fprintf(stderr, "datagen: cannot append to %s\n", args.out.c_str());
        return 1;
    }
    signal(SIGINT, request_stop);
    signal(SIGTERM, request_stop);
    signal(SIGPIPE, SIG_IGN);

    struct Worker {
        pid_t pid;
        int fd;
        std::string pending;  // bytes received and not yet a whole message
    };
    std::vector<Worker> workers;
    const uint64_t first = tally.before.games;
    for (int w = 0; w < args.workers; w++) {
        int fds[2];
        if (pipe(fds) != 0) {
            std::perror("datagen: pipe");
            return 1;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            for (const Worker& other : workers) close(other.fd);
            run_worker(args, first + uint64_t(w), uint64_t(args.workers), fds[1]);
        }
        close(fds[1]);
        workers.push_back(Worker{pid, fds[0], {}});
    }

    // Games arrive in any order and are written in the order of their numbers.
    std::map<uint64_t, std::string> waiting;
    uint64_t next_index = first;
    int64_t last_progress = now_ms();
    int open_workers = int(workers.size());
    bool write_failed = false;
    bool worker_failed = false;
    while (open_workers > 0 && !stop_requested && !write_failed && !worker_failed) {
        std::vector<pollfd> fds;
        for (const Worker& worker : workers)
            if (worker.fd >= 0) fds.push_back(pollfd{worker.fd, POLLIN, 0});
        const int ready = poll(fds.data(), fds.size(), 1000);
        if (ready < 0 && errno != EINTR) break;
        for (Worker& worker : workers) {
            if (worker.fd < 0) continue;
            bool readable = false;
            for (const pollfd& p : fds)
                if (p.fd == worker.fd && (p.revents & (POLLIN | POLLHUP | POLLERR))) readable = true;
            if (!readable) continue;
            char chunk[1 << 16];
            const ssize_t got = read(worker.fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                close(worker.fd);
                worker.fd = -1;
                open_workers--;
                int status = 0;
                waitpid(worker.pid, &status, 0);
                worker.pid = -1;
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                    std::fprintf(stderr, "datagen: a worker ended unexpectedly; stopping\n");
                    worker_failed = true;
                }
                continue;
            }
            worker.pending.append(chunk, size_t(got));
            while (worker.pending.size() >= 12) {
                uint64_t index;
                uint32_t size;
                std::memcpy(&index, worker.pending.data(), 8);
                std::memcpy(&size, worker.pending.data() + 8, 4);
                if (worker.pending.size() < 12 + size_t(size)) break;
                waiting[index] = worker.pending.substr(12, size);
                worker.pending.erase(0, 12 + size_t(size));
            }
        }
        while (!waiting.empty() && waiting.begin()->first == next_index) {
            const std::string& bytes = waiting.begin()->second;
            size_t offset = 0;
            GameRecord game;
            parse_game(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &offset, &game);
            if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0) {
                std::fprintf(stderr, "datagen: cannot write %s: %s\n", args.out.c_str(), std::strerror(errno));
                write_failed = true;
                break;
            }
            tally.add(game);
            waiting.erase(waiting.begin());
            next_index++;
        }
        const int64_t now = now_ms();
        if (now - last_progress >= PROGRESS_INTERVAL_MS) {
            print_progress(tally, args, now);
            last_progress = now;
        }
    }
    for (Worker& worker : workers) {
        if (worker.fd >= 0) close(worker.fd);
        if (worker.pid < 0) continue;
        kill(worker.pid, SIGTERM);
        waitpid(worker.pid, nullptr, 0);
    }
    std::fclose(file);
    if (stop_requested) std::fprintf(stderr, "datagen: stopped; the same command resumes the run\n");
    print_summary(tally, args, now_ms());
    return write_failed || worker_failed ? 1 : 0;
}
