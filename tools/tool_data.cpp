// corvinet-tools data: looks after training-data files (the game format of learn/game_record.h):
// counts them, checks every stored move and score, prints their positions as text, merges and
// shuffles them, and converts PGN files with a score in each move's comment (learn/pgn.h).
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board/draw.h"
#include "board/fen.h"
#include "learn/game_record.h"
#include "learn/pgn.h"
#include "tools/tool_args.h"
#include "tools/tools.h"
#include "util/random.h"

namespace {

// A table picks the function for the first argument, and that function gets the arguments after
// it. Reading goes through one loop that hands each decoded game to a callback, so counting,
// checking, printing and collecting differ only in the callback. Merge and shuffle hold every
// record in memory and write after all input was read, while the PGN conversion writes game by
// game. Commands that create a file first check that its path is free, because opening for writing
// would empty it. Exit codes are 0 for success, 1 for failed data or files, and 2 for usage
// faults.
const char* const DATA_USAGE =
    "usage: corvinet-tools data count FILE...              games, positions and results\n"
    "       corvinet-tools data validate FILE...           every move legal, every score in range\n"
    "       corvinet-tools data print FILE [--limit N]     one line 'FEN | score | result' a position\n"
    "       corvinet-tools data merge OUT FILE...          the games of every FILE into a new OUT\n"
    "       corvinet-tools data shuffle IN OUT [--seed S]  the games of IN in a random order into a new OUT\n"
    "       corvinet-tools data from-pgn OUT PGN...        the scored games of PGN files into a new OUT\n";

// Skipped games named one by one on standard error; the rest are only counted.
constexpr uint64_t SKIP_MESSAGES_MAX = 100;

// Calls visit(game) for every game of the file; false (with the reason on standard error) when
// it cannot be read or ends inside a game.
template <typename Visit>
bool for_each_game(const char* path, Visit visit) {
    GameReader reader(path);
    if (!reader.ok()) {
        std::fprintf(stderr, "data: %s\n", reader.error().c_str());
        return false;
    }
    // One record is reused for the whole file, so a visitor that needs a game later must copy it
    // or serialize it during the call.
    GameRecord game;
    // A visitor that returns false ends the reading and makes the result false without a message
    // from here; a visitor stopping for a reason of its own, such as a limit, must let its caller
    // tell that apart from a failure.
    while (reader.next(&game))
        if (!visit(game)) return false;
    // Asked only after the loop, since a false from next can mean either a clean end or a cut
    // game. The whole games before the cut have been visited by then.
    if (reader.truncated()) {
        std::fprintf(stderr, "data: %s is damaged or cut after byte %" PRIu64 "\n", path, reader.offset());
        return false;
    }
    return true;
}

const char* result_text(uint8_t result) {
    static const char* const TEXT[] = {"0.0", "0.5", "1.0"};
    // The result is used as an index without a check, so it must be 0, 1 or 2.
    return TEXT[result];
}

int data_count(int argc, char** argv) {
    uint64_t games = 0, positions = 0, results[3] = {0, 0, 0};
    bool good = true;
    for (int i = 0; i < argc; i++) {
        uint64_t file_games = 0, file_positions = 0;
        // The &= does not short-circuit: after a bad file the later ones are still read, and the
        // failure shows only in the exit code.
        good &= for_each_game(argv[i], [&](const GameRecord& game) {
            file_games++;
            file_positions += game.plies.size();
            results[game.result]++;
            return true;
        });
        // Printed for a damaged file too, with the games that came before the damage; these also
        // go into the total.
        std::printf("%s: %" PRIu64 " games, %" PRIu64 " positions\n", argv[i], file_games, file_positions);
        games += file_games;
        positions += file_positions;
    }
    std::printf("total: %" PRIu64 " games, %" PRIu64 " positions (White won %" PRIu64 ", drawn %" PRIu64
                ", Black won %" PRIu64 ")\n",
                games, positions, results[RESULT_WHITE_WINS], results[RESULT_DRAW], results[RESULT_BLACK_WINS]);
    return good ? 0 : 1;
}

// The first fault of a game, or an empty text: a start position the engine refuses, a stored
// move that is not legal where it stands, a score outside the engine's range.
std::string game_fault(const GameRecord& game) {
    Position pos;
    if (!game_start_position(game, &pos)) return "start position refused: " + game.fen;
    // Moves are decoded against the position they were played in, so each must be played before
    // the next is looked at, and the first fault ends the check.
    for (size_t ply = 0; ply < game.plies.size(); ply++) {
        const GamePly& p = game.plies[ply];
        // Widened to int before abs so that the most negative stored value has a positive
        // counterpart. A score of exactly SCORE_INF, of either sign, is already out of range.
        if (std::abs(int(p.score)) >= SCORE_INF) return "score out of range at ply " + std::to_string(ply);
        const Move move = decode_game_move(&pos, p.move);
        if (!move) return "illegal move at ply " + std::to_string(ply) + " in " + write_fen(&pos).text;
        play_game_move(&pos, move);
    }
    return "";
}

int data_validate(int argc, char** argv) {
    bool good = true;
    for (int i = 0; i < argc; i++) {
        uint64_t games = 0, faults = 0, positions = 0;
        good &= for_each_game(argv[i], [&](const GameRecord& game) {
            const std::string fault = game_fault(game);
            if (!fault.empty()) {
                // Only the first ten faults of a file are printed, though all are counted. The
                // game number is taken before the increment, so the first game of a file is game
                // 0.
                if (faults < 10) std::printf("%s: game %" PRIu64 ": %s\n", argv[i], games, fault.c_str());
                faults++;
            }
            games++;
            positions += game.plies.size();
            return true;
        });
        std::printf("%s: %" PRIu64 " games, %" PRIu64 " positions, %" PRIu64 " faulty games\n", argv[i], games,
                    positions, faults);
        // A file that reads well but holds a faulty game fails the command as well.
        good &= faults == 0;
    }
    return good ? 0 : 1;
}

// The move number of a six-field FEN (its last field), 1 when it has none.
int start_move_number(const std::string& fen) {
    const size_t blank = fen.find_last_of(' ');
    // Text that is not a number gives 0 from atoi. A FEN ending in "0 12" yields 12, while one
    // ending in "w - -" yields 0 and so move number 1.
    const int number = blank == std::string::npos ? 0 : std::atoi(fen.c_str() + blank + 1);
    return number > 0 ? number : 1;
}

int data_print(int argc, char** argv) {
    ArgReader reader("data print", argc, argv);
    std::string path;
    uint64_t limit = UINT64_MAX;
    while (reader.more()) {
        // The flag is tried first. A word starting with '-' is never taken as the path, and a
        // second path is reported as unknown; that failure makes more() false and ends the loop.
        if (reader.flag("--limit")) limit = reader.count(1, UINT64_MAX);
        else if (path.empty() && reader.peek()[0] != '-') path = reader.word();
        else reader.unknown();
    }
    // Printed only when the reader has not failed, as a failed reader has already named its
    // argument.
    if (!reader.failed() && path.empty()) std::fprintf(stderr, "data print: a FILE is needed\n");
    if (reader.failed() || path.empty()) {
        std::fputs(DATA_USAGE, stderr);
        return 2;
    }
    uint64_t printed = 0;
    const bool good = for_each_game(path.c_str(), [&](const GameRecord& game) {
        Position pos;
        if (!game_start_position(game, &pos)) return false;
        int move_number = start_move_number(game.fen);
        for (const GamePly& ply : game.plies) {
            // Counts the position that goes over the limit too: with --limit 2 the third position
            // finds 2 >= 2, stops, and leaves printed at 3. The exit code relies on this.
            if (printed++ >= limit) return false;
            // The position is printed before its move is played, so a game gives one line per ply
            // and the position after its last move is not shown.
            std::printf("%s %d %d | %d | %s\n", write_fen(&pos).text, pos.fifty, move_number, ply.score,
                        result_text(game.result));
            // Done while pos.side is still the side about to move: the number goes up after
            // Black's move, as in a FEN.
            if (pos.side == BLACK) move_number++;
            const Move move = decode_game_move(&pos, ply.move);
            if (!move) {
                std::fprintf(stderr, "data: illegal move in %s\n", path.c_str());
                return false;
            }
            play_game_move(&pos, move);
        }
        return true;
    });
    // Stopping at the limit also makes good false, but only then is printed greater than limit. A
    // bad move in the last allowed position leaves printed equal to limit and still gives 1.
    return good || printed > limit ? 0 : 1;
}

// True when nothing is at path, so that a command writing a new file there loses no data; else
// false, with "<command>: <path> exists ..." on standard error.
bool is_new_file(const char* command, const char* path) {
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // existing. The error argument keeps the call from throwing.
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (!std::filesystem::exists(status)) return true;
    std::fprintf(stderr, "%s: %s exists; it is left as it is (give a new file, or remove it first)\n", command, path);
    return false;
}

bool write_games(const char* path, const std::vector<std::string>& records) {
    // Mode "wb" empties an existing file, so callers must ask is_new_file first.
    std::FILE* out = std::fopen(path, "wb");
    if (!out) {
        std::fprintf(stderr, "data: cannot write %s\n", path);
        return false;
    }
    bool good = std::fwrite(GAME_FILE_MAGIC, 1, GAME_FILE_MAGIC_SIZE, out) == size_t(GAME_FILE_MAGIC_SIZE);
    for (const std::string& bytes : records) good &= std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // The close counts as a write: buffered bytes may reach the disk only here, and a full disk
    // may first show now.
    good &= std::fclose(out) == 0;
    if (!good) std::fprintf(stderr, "data: cannot write %s\n", path);
    return good;
}

// The records of the files, each as its bytes.
bool read_records(int count, char** paths, std::vector<std::string>* records) {
    for (int i = 0; i < count; i++) {
        const bool good = for_each_game(paths[i], [&](const GameRecord& game) {
            // An empty string is added first and filled in place, which saves copying the bytes.
            // Records keep the order of the files and of the games in them.
            records->emplace_back();
            serialize_game(game, &records->back());
            return true;
        });
        // The first unreadable or damaged file ends the reading, so the callers write no output
        // from partial input.
        if (!good) return false;
    }
    return true;
}

int data_merge(int argc, char** argv) {
    // Checked before the inputs are read, so a taken output path is refused without that work.
    if (!is_new_file("data merge", argv[0])) return 1;
    std::vector<std::string> records;
    if (!read_records(argc - 1, argv + 1, &records) || !write_games(argv[0], records)) return 1;
    std::printf("%s: %zu games\n", argv[0], records.size());
    return 0;
}

int data_shuffle(int argc, char** argv) {
    ArgReader reader("data shuffle", argc, argv);
    std::vector<std::string> files;
    // A fixed default, so that runs without --seed give the same order for the same input.
    uint64_t seed = 1;
    while (reader.more()) {
        if (reader.flag("--seed")) seed = reader.count(0, UINT64_MAX);
        else if (files.size() < 2) files.push_back(reader.word());
        else reader.unknown();
    }
    if (!reader.failed() && files.size() != 2) std::fprintf(stderr, "data shuffle: IN and OUT are needed\n");
    if (reader.failed() || files.size() != 2) {
        std::fputs(DATA_USAGE, stderr);
        return 2;
    }
    if (!is_new_file("data shuffle", files[1].c_str())) return 1;
    std::vector<std::string> records;
    // read_records takes an array of paths; the address of this one pointer serves as an array of
    // length 1.
    char* in = files[0].data();
    if (!read_records(1, &in, &records)) return 1;
    GameRandom random(seed, 0);
    // A Fisher-Yates shuffle from the end: with three records, slot 2 is swapped with one of 0..2,
    // then slot 1 with one of 0..1. The bound must include the slot itself, or a record could
    // never stay in place. Zero or one record needs no swap.
    for (size_t i = records.size(); i > 1; i--) std::swap(records[i - 1], records[random.below(uint32_t(i))]);
    if (!write_games(files[1].c_str(), records)) return 1;
    std::printf("%s: %zu games\n", files[1].c_str(), records.size());
    return 0;
}

// The whole of a regular file as text; false when it cannot be read (a device or pipe, which
// could be endless, is not read).
bool read_text_file(const char* path, std::string* text) {
    std::error_code ignored;
    // The error_code overload returns false instead of throwing when the path is missing or cannot
    // be examined.
    if (!std::filesystem::is_regular_file(path, ignored)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    // For an empty file this sets the fail bit of bytes, not of in, so an empty file counts as
    // read and gives empty text.
    bytes << in.rdbuf();
    *text = bytes.str();
    return !in.bad();
}

// What a PGN conversion met, per file and over every file.
struct PgnCount {
    // Each game read is either stored or skipped, so games equals stored plus skipped_total().
    uint64_t games = 0;
    uint64_t stored = 0;
    // Can differ from stored, because the conversion of one game fills a list of records.
    uint64_t records = 0;
    uint64_t positions = 0;
    uint64_t unscored = 0;  // plies of stored games played without a score
    // An ordered map, so the kinds are printed in the same order on each run.
    std::map<std::string, uint64_t> skipped;  // games by the kind of reason

    uint64_t skipped_total() const {
        uint64_t total = 0;
        for (const auto& [kind, count] : skipped) total += count;
        return total;
    }
    void add(const PgnCount& other) {
        games += other.games;
        stored += other.stored;
        records += other.records;
        positions += other.positions;
        unscored += other.unscored;
        // A kind not met before starts at 0 when the index creates it.
        for (const auto& [kind, count] : other.skipped) skipped[kind] += count;
    }
};

// Converts the games of one PGN text, appending their records to out; skipped games are named on
// standard error while *messages is below SKIP_MESSAGES_MAX.
PgnCount convert_pgn_text(const char* path, const std::string& text, std::FILE* out, uint64_t* messages,
                          bool* written) {
    PgnCount count;
    PgnReader reader(text);
    PgnGame game;
    std::vector<GameRecord> records;
    while (reader.next(&game)) {
        count.games++;
        // The list is reused between games; without this the records of earlier games would be
        // written again.
        records.clear();
        const PgnSkip skip = convert_pgn_game(game, &records, &count.unscored);
        if (!skip.kind.empty()) {
            count.skipped[skip.kind]++;
            // The counter runs across all files and goes on past the maximum, so the caller can
            // tell how many were not named: 130 skipped games give 100 messages and "30 more".
            // Game numbers here start at 1 within each file.
            if ((*messages)++ < SKIP_MESSAGES_MAX)
                std::fprintf(stderr, "data: %s: game %" PRIu64 " (line %" PRIu64 ") skipped: %s: %s\n", path, count.games,
                             game.line, skip.kind.c_str(), skip.detail.c_str());
            continue;
        }
        count.stored++;
        // serialize_game appends, so all records of the game gather here and go out in one write.
        std::string bytes;
        for (const GameRecord& record : records) {
            serialize_game(record, &bytes);
            count.records++;
            count.positions += record.plies.size();
        }
        *written &= std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    }
    return count;
}

void print_pgn_count(const char* label, const PgnCount& count) {
    std::printf("%s: %" PRIu64 " games read, %" PRIu64 " stored as %" PRIu64 " records of %" PRIu64
                " positions (%" PRIu64 " plies without a score not stored), %" PRIu64 " skipped",
                label, count.games, count.stored, count.records, count.positions, count.unscored, count.skipped_total());
    // The colon comes before the first kind and commas before the rest, as in "3 skipped: a 1, b
    // 2"; with nothing skipped the line ends after "0 skipped".
    const char* separator = ": ";
    for (const auto& [kind, number] : count.skipped) {
        std::printf("%s%s %" PRIu64, separator, kind.c_str(), number);
        separator = ", ";
    }
    std::printf("\n");
}

int data_from_pgn(int argc, char** argv) {
    const char* out_path = argv[0];
    if (!is_new_file("data from-pgn", out_path)) return 1;
    std::FILE* out = std::fopen(out_path, "wb");
    if (!out) {
        std::fprintf(stderr, "data: cannot write %s\n", out_path);
        return 1;
    }
    // Written before any PGN is opened, so OUT holds at least this header even when no game is
    // stored.
    bool written = std::fwrite(GAME_FILE_MAGIC, 1, GAME_FILE_MAGIC_SIZE, out) == size_t(GAME_FILE_MAGIC_SIZE);
    bool read = true;
    PgnCount total;
    uint64_t messages = 0;
    for (int i = 1; i < argc; i++) {
        // Declared inside the loop so that only one file's text is in memory at a time.
        std::string text;
        if (!read_text_file(argv[i], &text)) {
            std::fprintf(stderr, "data: cannot read %s\n", argv[i]);
            // An unreadable file does not stop the conversion: the others are still stored, and
            // the exit code becomes 1.
            read = false;
            continue;
        }
        const PgnCount count = convert_pgn_text(argv[i], text, out, &messages, &written);
        print_pgn_count(argv[i], count);
        total.add(count);
    }
    // Must come before written is looked at, as closing can still fail.
    written &= std::fclose(out) == 0;
    if (messages > SKIP_MESSAGES_MAX)
        std::fprintf(stderr, "data: %" PRIu64 " more skipped games not named\n", messages - SKIP_MESSAGES_MAX);
    if (!written) std::fprintf(stderr, "data: cannot write %s\n", out_path);
    print_pgn_count("total", total);
    return read && written ? 0 : 1;
}

struct DataCommand {
    const char* name;
    int (*run)(int, char**);
    // Counted without the command name itself; a command may read this many entries of its argv
    // without checking argc.
    int least_arguments;
    const char* too_few;  // the message when fewer than least_arguments are given
};

// A new command needs an entry here, a line in DATA_USAGE and its name in the message for a
// missing command.
const DataCommand DATA_COMMANDS[] = {
    {"count", data_count, 1, "a FILE is needed"},
    {"validate", data_validate, 1, "a FILE is needed"},
    {"print", data_print, 1, "a FILE is needed"},
    {"merge", data_merge, 2, "OUT and a FILE are needed"},
    {"shuffle", data_shuffle, 2, "IN and OUT are needed"},
    {"from-pgn", data_from_pgn, 2, "OUT and a PGN file are needed"},
};

// The usage on standard error after a message naming what is wrong; the exit code of a usage fault.
int usage_fault(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    std::fputs(DATA_USAGE, stderr);
    return 2;
}

}  // namespace

int tool_data(int argc, char** argv) {
    // Must come first, since everything below reads argv[0].
    if (argc < 1) return usage_fault("data: a command is needed (count, validate, print, merge, shuffle, from-pgn)");
    if (std::strcmp(argv[0], "--help") == 0 || std::strcmp(argv[0], "-h") == 0 || std::strcmp(argv[0], "help") == 0) {
        // Help that was asked for goes to standard output with code 0; the same text after a fault
        // goes to standard error with code 2.
        std::fputs(DATA_USAGE, stdout);
        return 0;
    }
    for (const DataCommand& command : DATA_COMMANDS) {
        if (std::strcmp(argv[0], command.name) != 0) continue;
        // argc counts the command name, hence the minus 1: "merge OUT" has argc 2, and 1 < 2 gives
        // the usage fault.
        if (argc - 1 < command.least_arguments)
            return usage_fault(("data " + std::string(command.name) + ": " + command.too_few).c_str());
        return command.run(argc - 1, argv + 1);
    }
    // The temporary string lives until the full expression ends, so the pointer stays valid
    // throughout the call.
    return usage_fault(("data: unknown command '" + std::string(argv[0]) + "'").c_str());
}
