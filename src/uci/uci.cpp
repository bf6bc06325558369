// The UCI front end: start-up, the command loop, "position", "setoption" and the exit path.
#include "uci/uci.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/bitboard.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/psq.h"
#include "book/book.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/regions.h"
#include "movegen/legal.h"
#include "search/root.h"
#include "search/stats.h"
#include "search/tuned_params.h"
#include "tb/syzygy.h"
#include "uci/dump.h"
#include "uci/genfens.h"
#include "uci/go.h"
#include "uci/tune_options.h"
#include "util/log.h"

namespace {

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

void start_position(Position* pos, bool chess960) { read_fen(pos, START_FEN, chess960); }

void uci_reply() {
    log_printf(LOG_CONSOLE | LOG_FILE, "id name Corvinet %s\n", ENGINE_VERSION);
    log_printf(LOG_CONSOLE | LOG_FILE, "id author Brenwick & Tamsory\n");
    print_options();
    log_printf(LOG_CONSOLE | LOG_FILE, "uciok\n");
}

// Looks a move token up among the legal moves of pos, under-promotions included; 0 when
// none has that text.
Move find_game_move(const Position* pos, const char* token) {
    MoveList legal;
    gen_legal(pos, &legal, 1);
    return find_move(&legal, token);
}

void run_nothing(UciSession&, const char*) {}

void run_unknown(UciSession&, const char*) {
    log_printf(LOG_CONSOLE | LOG_FILE, "info string Unknown UCI command.\n");
}

// Commands by the start of the line, tested in this order; the first match wins, so
// "ucinewgame" comes before "uci" and "uciok" counts as "uci".
struct CommandHandler {
    const char* prefix;
    void (*run)(UciSession& session, const char* line);
};

const CommandHandler command_handlers[] = {
    {"ucinewgame", [](UciSession& s, const char*) { s.engine.new_game(); }},
    {"uci", [](UciSession&, const char*) { uci_reply(); }},
    {"debug", run_nothing},
    {"isready", [](UciSession&, const char*) { log_printf(LOG_CONSOLE | LOG_FILE, "readyok\n"); }},
    {"position", [](UciSession& s, const char* l) { position_command(s, argument_after(l, 8)); }},
    {"go", [](UciSession& s, const char* l) { go_command(s, argument_after(l, 2)); }},
    {"setoption", [](UciSession& s, const char* l) { setoption_command(s.engine, argument_after(l, 9)); }},
    {"testloop", run_nothing},
    {"stop", run_nothing},  // a stop outside a search has no effect
    {"quit", [](UciSession& s, const char*) { s.quit_requested = true; }},
    {"genfens", [](UciSession& s, const char* l) { genfens_command(s.engine, argument_after(l, 7)); }},
    // The tuning build's SPSA input lines; any other build does not know the command.
    {"spsa", TUNING_IN_BUILD ? [](UciSession& s, const char*) { spsa_command(s.engine); } : run_unknown},
    {nullptr, run_unknown},
};

}  // namespace

const char* const ENGINE_VERSION = CORVINET_VERSION;  // given by the build, from the file VERSION

UciSession::UciSession() : UciSession(option_defaults()) {}

UciSession::UciSession(const EngineOptions& options) : engine(options) {
    start_position(&position, options.chess960);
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
    build_static_tables();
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
    if (read_position(pos, text, chess960, &error)) return true;
    log_printf(LOG_CONSOLE | LOG_FILE, "info string %s\n", error.text);
    return false;
}

void position_command(UciSession& session, const char* text) {
    Position* pos = &session.position;
    const bool chess960 = session.engine.options().chess960;
    const char* p = skip_blanks(text);
    if (starts_with(p, "startpos")) {
        p = skip_blanks(p + 8);
        start_position(pos, chess960);
    } else if (starts_with(p, "fen")) {
        p = skip_blanks(p + 3);
        // A refused FEN leaves the previous position; its moves belong to the refused one.
        if (!read_fen_reported(pos, p, chess960)) return;
        const char* moves = std::strstr(p, "moves");
        p = moves ? moves : p + std::strlen(p);
    }
    p = skip_blanks(p);
    if (!starts_with(p, "moves")) return;
    play_move_list(pos, p + 5);
}

int run_command(UciSession& session, const char* text) {
    const CommandHandler* command = command_handlers;
    while (command->prefix && !starts_with(text, command->prefix)) command++;
    command->run(session, text);
    return session.quit_requested ? 0 : 1;
}

bool is_command_name(const char* text) {
    const char* word = text;  // as run_command reads it: from the first character
    size_t length = 0;
    while (word[length] && !is_blank(word[length])) length++;
    // A command that this build answers as unknown (the tuning build's alone) is none.
    for (const CommandHandler* command = command_handlers; command->prefix; command++)
        if (command->run != run_unknown && std::strlen(command->prefix) == length &&
            std::strncmp(word, command->prefix, length) == 0)
            return true;
    return false;
}

void command_loop(UciSession& session) {
    std::vector<char> buffer(LINE_BUFFER_SIZE);
    char* line = buffer.data();
    for (;;) {
        int status = read_command_line(line, LINE_BUFFER_SIZE);
        if (status == LINE_END_OF_INPUT) std::strcpy(line, "quit");
        log_printf(LOG_FILE, "Command: %s\n", line);
        if (status == LINE_TRUNCATED)
            log_printf(LOG_FILE, "Line longer than %d characters: the rest was dropped\n",
                       LINE_BUFFER_SIZE - 1);
        if (!run_command(session, line)) engine_exit(session);
    }
}

void engine_exit(UciSession& session) {
    session.engine.set_threads(1);  // the helper threads end first
    log_close_files();
    book_close(&session.engine.book());
    tb_unload();
    std::exit(0);
}
