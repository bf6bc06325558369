// The UCI front end: start-up, the command loop, "position", "setoption" and the exit path.
#include "uci/uci.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/bitboard.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/psq.h"
#include "book/book.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/regions.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "search/pool.h"
#include "search/root.h"
#include "search/thread.h"
#include "search/stats.h"
#include "search/strength.h"
#include "search/tt.h"
#include "tb/syzygy.h"
#include "uci/dump.h"
#include "uci/genfens.h"
#include "uci/go.h"
#include "util/log.h"

namespace {

EngineOptions engine_options;

constexpr const char* BOOK_FILE_DEFAULT = DEFAULT_BOOK_FILE;
constexpr int HASH_MB_DEFAULT = 32;
constexpr int SYZYGY_DEPTH_MIN = 1;
constexpr int SYZYGY_DEPTH_MAX = 100;

char line[LINE_BUFFER_SIZE];

int is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

const char* skip_blanks(const char* p) {
    while (is_blank(*p)) p++;
    return p;
}

int starts_with(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0 ? 1 : 0;
}

// The argument of a command begins one character after its keyword (the separating blank);
// a line that ends at the keyword has an empty argument.
const char* argument_after(const char* text, size_t keyword_length) {
    size_t length = std::strlen(text);
    return length > keyword_length ? text + keyword_length + 1 : text + length;
}

// Decimal text to int like atoi (leading blanks, optional sign, digits, no digits gives 0),
// saturating at the int range instead of overflowing.
int parse_int(const char* text) {
    const char* p = skip_blanks(text);
    int negative = 0;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long value = 0;
    while (*p >= '0' && *p <= '9') {
        if (value <= INT_MAX) value = value * 10 + (*p - '0');
        p++;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

void start_position(Position* pos) { read_fen(pos, START_FEN, engine_options.chess960); }

void uci_reply() {
    log_printf(LOG_CONSOLE | LOG_FILE, "id name Corvinet %s\n", ENGINE_VERSION);
    log_printf(LOG_CONSOLE | LOG_FILE, "id author Brenwick & Tamsory\n");
    log_printf(LOG_CONSOLE | LOG_FILE, "option name Hash type spin min 1 max 4096 default %d\n",
               HASH_MB_DEFAULT);
    log_printf(LOG_CONSOLE | LOG_FILE, "option name Pawn Hash type spin min 1 max 128 default %d\n",
               PAWN_HASH_DEFAULT_MB);
    log_printf(LOG_CONSOLE | LOG_FILE, "option name Clear Hash type button\n");
    log_printf(LOG_CONSOLE | LOG_FILE, "option name Threads type spin min 1 max %d default 1\n",
               MAX_SEARCH_THREADS);
    log_printf(LOG_CONSOLE | LOG_FILE, "option name Ponder type check default false\n");
    log_printf(LOG_CONSOLE | LOG_FILE, "option name OwnBook type check default false\n");
    log_printf(LOG_CONSOLE | LOG_FILE, "option name Book File type string default %s\n", BOOK_FILE_DEFAULT);
    log_printf(LOG_CONSOLE | LOG_FILE, "option name Book Move Limit type spin min 0 max 256 default 128\n");
    log_printf(LOG_CONSOLE | LOG_FILE, "option name Time Buffer type spin min 0 max 10000 default 1000\n");
    log_printf(LOG_CONSOLE | LOG_FILE, "option name Contempt type spin min -100 max 100 default 0\n");
    log_printf(LOG_CONSOLE | LOG_FILE, "option name Log Files type check default true\n");
    log_printf(LOG_CONSOLE | LOG_FILE, "option name SyzygyPath type string default <empty>\n");
    log_printf(LOG_CONSOLE | LOG_FILE, "option name SyzygyProbeDepth type spin min %d max %d default 1\n",
               SYZYGY_DEPTH_MIN, SYZYGY_DEPTH_MAX);
    log_printf(LOG_CONSOLE | LOG_FILE, "option name Syzygy50MoveRule type check default true\n");
    log_printf(LOG_CONSOLE | LOG_FILE, "option name SyzygyProbeLimit type spin min 0 max %d default %d\n",
               TB_MAX_PIECES, TB_MAX_PIECES);
    log_printf(LOG_CONSOLE | LOG_FILE, "option name MultiPV type spin min 1 max %d default 1\n",
               MAX_MULTI_PV);
    log_printf(LOG_CONSOLE | LOG_FILE, "option name UCI_Chess960 type check default false\n");
    log_printf(LOG_CONSOLE | LOG_FILE, "option name UCI_LimitStrength type check default false\n");
    log_printf(LOG_CONSOLE | LOG_FILE, "option name UCI_Elo type spin min %d max %d default %d\n",
               STRENGTH_ELO_MIN, STRENGTH_ELO_MAX, STRENGTH_ELO_DEFAULT);
    log_printf(LOG_CONSOLE | LOG_FILE, "uciok\n");
}

void clear_hash() { pool_new_game(); }

// The size is taken as an unsigned 64-bit count of megabytes: a negative value is a size no
// machine has, which the table reports while keeping the table it has.
void set_hash_size(int megabytes) { pool_set_hash(uint64_t(int64_t(megabytes))); }

int clamp_int(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

// The "Pawn Hash" size, which every search thread's pawn table takes.
void set_pawn_hash_size(int megabytes) { pool_set_pawn_hash(megabytes); }

// Search threads: the main one and count - 1 helpers, created now (the helpers there are stay
// when their number does not change, as when a controller sends its options before every
// game). A count outside the range is taken as the nearest end of it, and the engine says so.
void set_threads(const char* value) {
    int count = parse_int(value);
    int clamped = clamp_int(count, 1, MAX_SEARCH_THREADS);
    if (clamped != count)
        log_printf(LOG_CONSOLE | LOG_FILE, "info string Threads %d is outside 1..%d: using %d\n", count,
                   MAX_SEARCH_THREADS, clamped);
    pool_set_threads(clamped);
}

void set_book_file(const char* name) { book_open(name); }

// "true" or "false"; anything else is reported and changes nothing.
void set_log_files(const char* value) {
    if (std::strcmp(value, "true") == 0)
        log_set_files(true);
    else if (std::strcmp(value, "false") == 0)
        log_set_files(false);
    else
        log_printf(LOG_CONSOLE | LOG_FILE, "info string Log Files takes true or false, not \"%s\"\n", value);
}

// Loads the tables of the folder list (or, for "" and "<empty>", turns probing off) and reports
// what was found.
void set_syzygy_path(const char* path) {
    int had_tables = tb_largest() > 0;
    std::vector<std::string> notes = tb_load(path);
    for (const std::string& note : notes)
        log_printf(LOG_CONSOLE | LOG_FILE, "info string %s\n", note.c_str());
    if (notes.empty() && had_tables)
        log_printf(LOG_CONSOLE | LOG_FILE, "info string Syzygy tablebases off\n");
}

// A number of lines out of 1..MAX_MULTI_PV (or no number) keeps the number there was.
void set_multi_pv(const char* value) {
    int lines = parse_int(value);
    if (lines < 1 || lines > MAX_MULTI_PV) {
        log_printf(LOG_CONSOLE | LOG_FILE, "info string MultiPV must be 1 to %d: it stays %d\n", MAX_MULTI_PV,
                   engine_options.multi_pv);
        return;
    }
    engine_options.multi_pv = lines;
}

// A rating outside the range is taken as the nearest end of it, and the engine says so.
void set_elo(const char* value) {
    int elo = parse_int(value);
    int clamped = clamp_int(elo, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX);
    if (clamped != elo)
        log_printf(LOG_CONSOLE | LOG_FILE, "info string UCI_Elo %d is outside %d..%d: using %d\n", elo,
                   STRENGTH_ELO_MIN, STRENGTH_ELO_MAX, clamped);
    strength_set_elo(clamped);
}

// Looks a move token up among the legal moves of pos, under-promotions included; 0 when
// none has that text.
Move find_game_move(const Position* pos, const char* token) {
    static MoveList legal;
    gen_legal(pos, &legal, 1);
    return find_move(&legal, token);
}

// Setoption names in the order they are compared; only as many characters as the name has.
struct OptionHandler {
    const char* name;
    int needs_value;
    void (*apply)(const char* value);
};

const OptionHandler option_handlers[] = {
    {"Hash", 1, [](const char* v) { set_hash_size(parse_int(v)); }},
    {"Pawn Hash", 1, [](const char* v) { set_pawn_hash_size(parse_int(v)); }},
    {"Clear Hash", 0, [](const char*) { clear_hash(); }},
    {"Threads", 1, set_threads},
    {"OwnBook", 1, [](const char* v) { engine_options.own_book = v[0] == 't' ? 1 : 0; }},
    {"Book File", 1, [](const char* v) { set_book_file(v); }},
    {"Book Move Limit", 1, [](const char* v) { engine_options.book_move_limit = parse_int(v); }},
    {"Time Buffer", 1, [](const char* v) { engine_options.time_buffer = parse_int(v); }},
    {"Contempt", 1, [](const char* v) { engine_options.contempt = parse_int(v); }},
    {"Log Files", 1, set_log_files},
    {"SyzygyPath", 0, [](const char* v) { set_syzygy_path(v); }},
    {"SyzygyProbeDepth", 1,
     [](const char* v) {
         tb_settings.probe_depth = clamp_int(parse_int(v), SYZYGY_DEPTH_MIN, SYZYGY_DEPTH_MAX);
     }},
    {"Syzygy50MoveRule", 1, [](const char* v) { tb_settings.rule50 = v[0] == 't' ? 1 : 0; }},
    {"SyzygyProbeLimit", 1, [](const char* v) { tb_set_probe_limit(parse_int(v)); }},
    {"MultiPV", 1, [](const char* v) { set_multi_pv(v); }},
    {"UCI_Chess960", 1, [](const char* v) { engine_options.chess960 = v[0] == 't' ? 1 : 0; }},
    {"UCI_LimitStrength", 1, [](const char* v) { strength_set_limited(v[0] == 't'); }},
    {"UCI_Elo", 1, set_elo},
};

void run_nothing(const char*) {}

void run_unknown(const char*) { log_printf(LOG_CONSOLE | LOG_FILE, "info string Unknown UCI command.\n"); }

// Commands by the start of the line, tested in this order; the first match wins, so
// "ucinewgame" comes before "uci" and "uciok" counts as "uci".
struct CommandHandler {
    const char* prefix;
    void (*run)(const char* line);
};

const CommandHandler command_handlers[] = {
    {"ucinewgame", [](const char*) { clear_hash(); }},
    {"uci", [](const char*) { uci_reply(); }},
    {"debug", run_nothing},
    {"isready", [](const char*) { log_printf(LOG_CONSOLE | LOG_FILE, "readyok\n"); }},
    {"position", [](const char* l) { position_command(&game_position, argument_after(l, 8)); }},
    {"go", [](const char* l) { go_command(&game_position, argument_after(l, 2)); }},
    {"setoption", [](const char* l) { setoption_command(argument_after(l, 9)); }},
    {"testloop", run_nothing},
    {"stop", run_nothing},  // a stop outside a search has no effect
    {"quit", [](const char*) { quit_requested = 1; }},
    {"genfens", [](const char* l) { genfens_command(argument_after(l, 7)); }},
    {nullptr, run_unknown},
};

}  // namespace

EngineOptions* options = &engine_options;
Position game_position;
int quit_requested = 0;

void set_option_defaults() {
    engine_options.own_book = 0;
    engine_options.book_move_limit = 128;
    engine_options.time_buffer = 1000;
    engine_options.contempt = 0;
    tb_settings_default();
    engine_options.multi_pv = 1;
    engine_options.chess960 = 0;
    strength_set_limited(false);
    strength_set_elo(STRENGTH_ELO_DEFAULT);
}

// The fixed tables in the order they depend on each other.
void build_static_tables() {
    init_tables();
    init_search_tables();
    psq_init();
    region_init();
    material_init();
    edge_init();
    install_board_dump();
}

// The fixed tables, then the default book (usually absent, which is silent) and the hash tables.
void build_startup_tables() {
    build_static_tables();
    book_open(BOOK_FILE_DEFAULT);
    pool_allocate_tables(HASH_MB_DEFAULT, PAWN_HASH_DEFAULT_MB);
}

void engine_startup() {
#ifdef SIGPIPE
    // A controller that has gone away must not kill the engine in the middle of a write:
    // the write fails, and the end of input that follows ends the engine normally.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    log_open_files();
    log_printf(LOG_CONSOLE | LOG_FILE, "Corvinet %s by Brenwick & Tamsory\n", ENGINE_VERSION);
    log_printf(LOG_CONSOLE | LOG_FILE, "Use Universal Chess Interface(UCI) commands\n");
    set_option_defaults();
    build_startup_tables();
    start_position(&game_position);
}

void play_move_list(Position* pos, const char* text) {
    const char* p = skip_blanks(text);
    while (*p) {
        const char* end = p;
        while (*end && !is_blank(*end)) end++;
        size_t length = size_t(end - p);
        Move move = 0;
        if (length < size_t(MOVE_TOKEN_SIZE)) {
            char token[MOVE_TOKEN_SIZE];
            std::memcpy(token, p, length);
            token[length] = '\0';
            move = find_game_move(pos, token);
        }
        if (!move) {
            log_printf(LOG_CONSOLE | LOG_FILE, "info string Illegal move: %.*s\n", int(length), p);
            return;
        }
        UndoRecord undo;
        make_move(pos, &undo, move);
        if (pos->fifty == 0) {
            // An irreversible move: no earlier position can repeat.
            pos->key_count = 0;
            pos->key_history[0] = pos->key;
        }
        p = skip_blanks(end);
    }
}

bool read_fen_reported(Position* pos, const char* text, bool chess960) {
    FenError error;
    if (read_fen(pos, text, chess960, &error)) return true;
    log_printf(LOG_CONSOLE | LOG_FILE, "info string %s\n", error.text);
    return false;
}

void position_command(Position* pos, const char* text) {
    const char* p = skip_blanks(text);
    if (starts_with(p, "startpos")) {
        p = skip_blanks(p + 8);
        start_position(pos);
    } else if (starts_with(p, "fen")) {
        p = skip_blanks(p + 3);
        // A refused FEN leaves the previous position; its moves belong to the refused one.
        static Position fresh;
        if (!read_fen_reported(&fresh, p, engine_options.chess960)) return;
        // A position whose side to move could take the king cannot come from a game; its first
        // "move" would leave a side without a king.
        const int other = fresh.side ^ 1;
        if (is_attacked(&fresh, fresh.occupied, fresh.king_sq[other], fresh.side)) {
            log_printf(LOG_CONSOLE | LOG_FILE, "info string FEN Error: the side to move can take the king\n");
            return;
        }
        *pos = fresh;
        const char* moves = std::strstr(p, "moves");
        p = moves ? moves : p + std::strlen(p);
    }
    p = skip_blanks(p);
    if (!starts_with(p, "moves")) return;
    play_move_list(pos, p + 5);
}

void setoption_command(const char* text) {
    const char* name = std::strstr(text, "name ");
    if (!name) return;
    name += 5;
    const char* value = std::strstr(text, "value ");
    if (value) value += 6;
    for (const OptionHandler& option : option_handlers) {
        if (!starts_with(name, option.name)) continue;
        if (option.needs_value && !value) return;
        option.apply(value ? value : "");
        return;
    }
    // Any other name, "Ponder" included, is ignored.
}

int run_command(const char* text) {
    const CommandHandler* command = command_handlers;
    while (command->prefix && !starts_with(text, command->prefix)) command++;
    command->run(text);
    return quit_requested ? 0 : 1;
}

bool is_command_name(const char* text) {
    const char* word = text;  // as run_command reads it: from the first character
    size_t length = 0;
    while (word[length] && !is_blank(word[length])) length++;
    for (const CommandHandler* command = command_handlers; command->prefix; command++)
        if (std::strlen(command->prefix) == length && std::strncmp(word, command->prefix, length) == 0) return true;
    return false;
}

void command_loop() {
    for (;;) {
        int status = read_command_line(line, LINE_BUFFER_SIZE);
        if (status == LINE_END_OF_INPUT) std::strcpy(line, "quit");
        log_printf(LOG_FILE, "Command: %s\n", line);
        if (status == LINE_TRUNCATED)
            log_printf(LOG_FILE, "Line longer than %d characters: the rest was dropped\n",
                       LINE_BUFFER_SIZE - 1);
        if (!run_command(line)) engine_exit();
    }
}

void engine_exit() {
    pool_free();  // the helper threads end first
    log_close_files();
    book_close();
    tb_unload();
    std::exit(0);
}
